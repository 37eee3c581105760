#pragma once

#include "engine/ui/ScrollView.h"
#include "menus/CustomPageViewDelegate.h"

#include <functional>

// Page i of a paged view carries this tag plus i.
constexpr int kPageTagBase = 101010;

// A scroll view that pages. The content follows the finger one to one; on release it decides between a
// tap, a snap back to the current page and a change by one or more pages (see adjust), and animates the
// snap. The content offset is the container's position inside the view; it is never clamped.
class CustomPageView : public rr::ui::ScrollView {
public:
    using PageCallback = std::function<void(CustomPageView* view)>;

    // Null when the scroll view cannot be set up. The delegate gives the page size, read only here.
    static rr::RefPtr<CustomPageView> create(const rr::Size& viewSize, CustomPageViewDelegate* delegate);

    virtual bool init(const rr::Size& viewSize, CustomPageViewDelegate* delegate);
    // Moves the content in a straight line; the delegate hears of it only while a touch is held.
    virtual void setContentOffsetInDuration(const rr::Vec2& offset, float duration);
    // Moves the content at once and tells the delegate.
    virtual void setContentOffset(const rr::Vec2& offset);
    virtual CustomPageViewDelegate* getDelegate() const { return m_pDelegate; }
    virtual void setDelegate(CustomPageViewDelegate* delegate) { m_pDelegate = delegate; }

    // Appends a page placed inside the first page's slot: shifts it by the pages already added.
    void addPage(rr::Node* node);
    // Null for an index outside 0 .. page count - 1.
    rr::Node* getPageAtIndex(int index) const;
    int getCurrentIndex() const { return m_nCurrentIndex; }
    int getPageCount() const { return m_nPageCount; }
    rr::Vec2 getContentOffset() const;

    void performedAnimatedScroll(float dt);
    // The release decision for a drag of delta points along the paging axis (negative: left or down).
    void adjust(float delta);

    // Set by the owner. Changed: a release that changed the page (also when clamping kept it). Tapped: a
    // release that moved the content by less than one point.
    PageCallback m_pageChangedCallback;
    PageCallback m_pageTappedCallback;

    CustomPageView();

    // The key focus rests on the pages; along the paging axis it turns them one at a time.
    bool isKeyFocusable() const override { return m_nPageCount > 0; }
    bool takesFocusMove(rr::ui::FocusMove way) override;
    // The current page's slot.
    rr::Rect keyFocusRect() const override;

protected:
    using rr::ui::ScrollView::init;
    bool onTouchBegan(rr::Touch* touch, rr::Event* event) override;
    void onTouchMoved(rr::Touch* touch, rr::Event* event) override;
    void onTouchEnded(rr::Touch* touch, rr::Event* event) override;

private:
    bool isHorizontal() const;
    float alongAxis(const rr::Vec2& point) const;
    float pageLength() const;
    rr::Vec2 offsetOnAxis(float along) const;
    void snapToCurrentPage();

    int m_nPageCount = 0;
    int m_nCurrentIndex = 0;
    float m_fTouchStartOffset = 0;
    rr::Size m_pageSize;
    CustomPageViewDelegate* m_pDelegate = nullptr;
    bool m_bTouchEnded = false;
};
