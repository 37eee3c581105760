/*
 * Turns a JSON layout description into a tree of scene nodes and widgets. The text is parsed, its
 * top level checked, and its sprite sheets loaded before the tree is built, because images are by
 * default looked up as sheet frames. TreeReader then builds nodes recursively, reading values
 * through Fields, which throws LayoutError with the place and field at fault. createNodeFromString
 * catches that error, logs it and returns null, so a caller gets a complete tree or none. The text
 * scale is shared state that affects font sizes computed after it is set.
 */
#include "engine/ui/LayoutReader.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutNodes.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace rr::ui {
namespace {

using Json = rapidjson::Value;

// Raised while reading one file and caught in createNodeFromString: a bad file yields no tree.
struct LayoutError {
    std::string message;
};

// Deeper trees are surely broken files; the limit keeps the recursive build's stack small.
constexpr int kMaxDepth = 64;

// A new kind needs a row in types() and a case in TreeReader::make; isWidget() counts it as a
// widget unless it is excluded there.
enum class Kind { Node, Layer, Panel, ScrollView, Button, Text, ImageView, LoadingBar, Sprite };

// One row of the type table: the word used in "type", the kind that make() switches on, and the
// extra fields that kind accepts.
struct TypeInfo {
    const char* name;
    Kind kind;
    std::vector<std::string> fields; // besides the common ones
};

// Must stay in step with applyCommon, applyPlacement and readChildren. A field read there but not
// listed here is rejected by read() before it is used, and one listed here but read nowhere would
// be accepted and silently ignored.
const std::vector<std::string> kCommonFields = {
    "type",         "name",         "tag",      "position", "size",    "anchor",          "scale",
    "scaleX",       "scaleY",       "rotation", "opacity",  "visible", "zOrder",          "color",
    "children",     "left",         "right",    "top",      "bottom",  "percentPosition", "percentSize",
    "stretchWidth", "stretchHeight"};
// Accepted only for the kinds isWidget() names, and read by applyWidget.
const std::vector<std::string> kWidgetFields = {"touchEnabled", "enabled", "bright", "gravity", "margin"};
const std::vector<std::string> kPanelFields = {"backgroundColor", "backgroundImage", "imageType",
                                               "layoutType", "clipping"};
// A label's size is its rendered text's size.
const std::vector<std::string> kSizeFields = {"size", "percentSize", "stretchWidth", "stretchHeight"};

// Built on the first call and kept for the program's life, so the references typeOf() hands out
// stay valid. A scroll view's list is the panel's plus two of its own, since make() runs
// applyPanel on both.
const std::vector<TypeInfo>& types() {
    static const std::vector<TypeInfo> all = [] {
        std::vector<std::string> scroll = kPanelFields;
        scroll.insert(scroll.end(), {"direction", "innerSize"});
        return std::vector<TypeInfo>{
            {"Node", Kind::Node, {}},
            {"Layer", Kind::Layer, {}},
            {"Panel", Kind::Panel, kPanelFields},
            {"ScrollView", Kind::ScrollView, scroll},
            {"Button",
             Kind::Button,
             {"normal", "pressed", "disabled", "imageType", "title", "titleFontSize", "titleColor",
              "titleFontName", "titleOutlineColor", "titleOutlineSize", "titleShadowColor"}},
            {"Text",
             Kind::Text,
             {"text", "fontSize", "largeFontSize", "fontColor", "fontName", "shadowColor", "outlineColor",
              "outlineSize"}},
            {"ImageView", Kind::ImageView, {"image", "imageType"}},
            {"LoadingBar", Kind::LoadingBar, {"image", "imageType", "percent", "direction"}},
            {"Sprite", Kind::Sprite, {"image", "imageType"}},
        };
    }();
    return all;
}

// Works by exclusion: the three kinds named here are plain nodes and the rest take the widget
// fields.
bool isWidget(Kind kind) {
    return kind != Kind::Node && kind != Kind::Layer && kind != Kind::Sprite;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The size fields are refused for Text before the common list is consulted, because that list
// contains them. A Text with "size" therefore fails as an unknown field, while "position" passes.
bool allowedField(const TypeInfo& type, const std::string& field) {
    if (type.kind == Kind::Text && contains(kSizeFields, field)) {
        return false;
    }
    return contains(kCommonFields, field) || contains(type.fields, field) ||
           (isWidget(type.kind) && contains(kWidgetFields, field));
}

// Typed access to one JSON object's fields; a wrong type ends the read with a message naming the field.
class Fields {
public:
    // Only references to the file name and the JSON object are kept, so both must outlive this
    // reader. The object isn't touched here, which lets callers construct it first and use fail()
    // to report that the value is not an object.
    Fields(const std::string& file, const Json& object, std::string where)
        : m_file(file), m_object(object), m_where(std::move(where)) {}

    // Does not return, which is why the typed getters can go straight on to use the value after
    // their checks.
    [[noreturn]] void fail(const std::string& what) const {
        throw LayoutError{"layout " + m_file + ": " + m_where + ": " + what};
    }
    [[noreturn]] void failField(const char* key, const std::string& what) const {
        fail("field \"" + std::string(key) + "\" " + what);
    }
    // Lets read() add the widget's name to later messages once that name has been read.
    void setWhere(std::string where) { m_where = std::move(where); }

    bool has(const char* key) const { return m_object.HasMember(key); }
    // The key must exist: RapidJSON treats a missing member as a failed assertion. Callers test
    // has() first, or use fields already known to be present.
    const Json& get(const char* key) const { return m_object[key]; }

    float number(const char* key) const {
        const Json& v = get(key);
        if (!v.IsNumber()) {
            failField(key, "must be a number");
        }
        return v.GetFloat();
    }
    // Bounds are inclusive. A number written as 3.0 is stored by RapidJSON as a double, so it is
    // refused here, as is a whole number too large for an int.
    int integer(const char* key, int min = INT_MIN, int max = INT_MAX) const {
        const Json& v = get(key);
        if (!v.IsInt()) {
            failField(key, "must be an integer");
        }
        if (v.GetInt() < min || v.GetInt() > max) {
            failField(key, "must be between " + std::to_string(min) + " and " + std::to_string(max));
        }
        return v.GetInt();
    }
    bool boolean(const char* key) const {
        const Json& v = get(key);
        if (!v.IsBool()) {
            failField(key, "must be true or false");
        }
        return v.GetBool();
    }
    // Copies by length rather than up to a terminator, so an escaped null character inside the
    // JSON string does not cut it short.
    std::string string(const char* key) const {
        const Json& v = get(key);
        if (!v.IsString()) {
            failField(key, "must be a string");
        }
        return std::string(v.GetString(), v.GetStringLength());
    }
    // The array test must come first, because asking a value of another type for its size is a
    // failed assertion in RapidJSON. The count is exact, so pair() can index two elements without
    // further checks.
    std::vector<float> numbers(const char* key, size_t count) const {
        const Json& v = get(key);
        if (!v.IsArray() || v.Size() != count ||
            !std::all_of(v.Begin(), v.End(), [](const Json& e) { return e.IsNumber(); })) {
            failField(key, "must be an array of " + std::to_string(count) + " numbers");
        }
        std::vector<float> out;
        for (const Json& e : v.GetArray()) {
            out.push_back(e.GetFloat());
        }
        return out;
    }
    Vec2 pair(const char* key) const {
        std::vector<float> v = numbers(key, 2);
        return {v[0], v[1]};
    }
    // Colour channels, [r, g, b] or (when four allowed) [r, g, b, a], each an integer 0..255.
    std::vector<unsigned char> channels(const char* key, bool alphaAllowed, bool alphaRequired) const {
        const Json& v = get(key);
        // Four values need alphaAllowed and three need alphaRequired to be off. So [255, 0, 0]
        // passes for a font colour but not for a panel's background colour, and [255, 0, 0, 128]
        // passes for both but not for color3().
        bool sizeOk = v.IsArray() && ((v.Size() == 3 && !alphaRequired) || (v.Size() == 4 && alphaAllowed));
        if (!sizeOk || !std::all_of(v.Begin(), v.End(), [](const Json& e) {
                return e.IsInt() && e.GetInt() >= 0 && e.GetInt() <= 255;
            })) {
            const char* shape = alphaRequired  ? "[r, g, b, a]"
                                : alphaAllowed ? "[r, g, b] or [r, g, b, a]"
                                               : "[r, g, b]";
            failField(key, std::string("must be ") + shape + " with integers 0..255");
        }
        std::vector<unsigned char> out;
        for (const Json& e : v.GetArray()) {
            out.push_back(static_cast<unsigned char>(e.GetInt()));
        }
        return out;
    }
    Color3B color3(const char* key) const {
        auto c = channels(key, false, false);
        return {c[0], c[1], c[2]};
    }
    // When alpha is optional and left out, the colour is opaque: [10, 20, 30] gives alpha 255. The
    // size test is needed because channels() may return three values here.
    Color4B color4(const char* key, bool alphaRequired) const {
        auto c = channels(key, true, alphaRequired);
        return {c[0], c[1], c[2], c.size() == 4 ? c[3] : static_cast<unsigned char>(255)};
    }
    // One of the given words; its index.
    size_t choice(const char* key, std::initializer_list<const char*> words) const {
        std::string value = string(key);
        size_t index = 0;
        std::string list;
        for (const char* word : words) {
            if (value == word) {
                return index;
            }
            // The index is raised while the separator is chosen, so the first word gets no comma:
            // after two words the list reads "left", "right" with the quotes.
            list += (index++ ? ", \"" : "\"") + std::string(word) + "\"";
        }
        failField(key, "must be one of " + list);
    }

private:
    const std::string& m_file;
    const Json& m_object;
    std::string m_where;
};

// Cap insets by image name, from the file's top-level "capInsets".
using InsetTable = std::vector<std::pair<std::string, CapInsets>>;

// Builds the nodes of one file. It holds the file name and the inset table by reference, so both
// must live until read() returns.
class TreeReader {
public:
    TreeReader(const std::string& file, const InsetTable& insets) : m_file(file), m_insets(insets) {}

    RefPtr<Node> read(const Json& object, const std::string& path, int depth = 0);

private:
    const TypeInfo& typeOf(const Fields& f) const;
    RefPtr<Node> make(const TypeInfo& type, const Fields& f) const;
    void applyCommon(Node* node, const Fields& f) const;
    void applyPlacement(RelativePlacement& placement, const Fields& f) const;
    void applyWidget(Widget* widget, const Fields& f) const;
    // Field names for a label's look, so that Text and a button's title can share applyTextLook
    // despite their different spellings.
    struct TextLookKeys {
        const char* shadowColor;
        const char* outlineColor;
        const char* outlineSize;
    };
    void applyTextLook(Text* text, const Fields& f, const TextLookKeys& keys) const;
    void applyPanel(Layout* panel, const Fields& f) const;
    void applyImageSize(Widget* widget, const Fields& f) const;
    void readChildren(Node* parent, const Fields& f, const std::string& path, int depth);

    const std::string& m_file;
    const InsetTable& m_insets;
};

// Frame is the default: a missing "imageType" and the word "frame" (index 0) both give PLIST, and
// only "file" (index 1) gives LOCAL.
TextureResType imageTypeOf(const Fields& f) {
    return f.has("imageType") && f.choice("imageType", {"frame", "file"}) == 1 ? TextureResType::LOCAL
                                                                               : TextureResType::PLIST;
}

std::string optionalString(const Fields& f, const char* key) {
    return f.has(key) ? f.string(key) : "";
}

// Builds the node for one JSON object and, through readChildren, everything below it. The order
// matters: fields are validated before anything is created, make() loads the images, the common
// and widget settings follow, and children come last. If a step throws, the RefPtr lets go of the
// partly built node on the way out.
RefPtr<Node> TreeReader::read(const Json& object, const std::string& path, int depth) {
    Fields f(m_file, object, path);
    if (!object.IsObject()) {
        f.fail("a widget must be a JSON object");
    }
    // The root has depth 0, so depth 64 is still accepted and depth 65 fails.
    if (depth > kMaxDepth) {
        f.fail("widgets nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    // Messages from here on read like: root.children[2] "ok". If the name itself is not a string,
    // the error still carries the bare path.
    if (f.has("name")) {
        f.setWhere(path + " \"" + f.string("name") + "\"");
    }
    const TypeInfo& type = typeOf(f);
    // Refusing unknown fields turns a misspelt key into an error instead of a setting that quietly
    // has no effect.
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        std::string field(it->name.GetString(), it->name.GetStringLength());
        if (!allowedField(type, field)) {
            f.fail("unknown field \"" + field + "\" for type " + type.name);
        }
    }
    RefPtr<Node> node = make(type, f);
    applyCommon(node.get(), f);
    // A cast across to the placement interface, which Node itself does not provide; it gives null
    // for a node that carries no placement. The values are only stored here, and the layout pass
    // at the end of createNodeFromString uses them.
    if (auto* placeable = dynamic_cast<Placeable*>(node.get())) {
        applyPlacement(placeable->getPlacement(), f);
    }
    if (auto* widget = dynamic_cast<Widget*>(node.get())) {
        applyWidget(widget, f);
        // Has to follow make(), since images are matched by the name they were loaded with. Images
        // without a name are skipped.
        widget->forEachImage([this](WidgetImage& image) {
            for (const auto& [name, insets] : m_insets) {
                if (!image.getName().empty() && image.getName() == name) {
                    image.setCapInsets(insets);
                }
            }
        });
    }
    readChildren(node.get(), f, path, depth);
    return node;
}

const TypeInfo& TreeReader::typeOf(const Fields& f) const {
    if (!f.has("type")) {
        f.fail("missing field \"type\"");
    }
    std::string name = f.string("type");
    for (const TypeInfo& type : types()) {
        if (name == type.name) {
            return type;
        }
    }
    f.fail("unknown type \"" + name + "\"");
}

// Creates the node and applies what is particular to its kind; settings shared by all kinds are
// left to read(). Types without an "imageType" field get the frame default, which they do not use.
RefPtr<Node> TreeReader::make(const TypeInfo& type, const Fields& f) const {
    TextureResType imageType = imageTypeOf(f);
    switch (type.kind) {
    case Kind::Node:
        return LayoutNode::create();
    case Kind::Layer:
        return LayerNode::create();
    case Kind::Sprite:
        return SpriteNode::create(optionalString(f, "image"), imageType == TextureResType::PLIST);
    case Kind::Panel: {
        RefPtr<Layout> panel = Layout::create();
        applyPanel(panel.get(), f);
        return panel;
    }
    case Kind::ScrollView: {
        RefPtr<ScrollView> view = ScrollView::create();
        // Runs first so that the view has its size from the file before the direction and inner
        // size are set.
        applyPanel(view.get(), f);
        if (f.has("direction")) {
            using D = ScrollView::Direction;
            static const D directions[] = {D::NONE, D::HORIZONTAL, D::VERTICAL, D::BOTH};
            // The words in the list and the entries of the table pair up by position: "vertical"
            // is index 2 and picks D::VERTICAL.
            view->setDirection(directions[f.choice("direction", {"none", "horizontal", "vertical", "both"})]);
        }
        if (f.has("innerSize")) {
            Vec2 inner = f.pair("innerSize");
            view->setInnerContainerSize(Size(inner.x, inner.y));
        }
        return view;
    }
    case Kind::Button: {
        RefPtr<Button> button = Button::create();
        button->loadTextures(optionalString(f, "normal"), optionalString(f, "pressed"),
                             optionalString(f, "disabled"), imageType);
        applyImageSize(button.get(), f);
        if (f.has("titleFontName")) {
            button->setTitleFontName(f.string("titleFontName"));
        }
        if (f.has("titleFontSize")) {
            button->setTitleFontSize(LayoutReader::scaledFontSize(f.integer("titleFontSize", 1, 1000)));
        }
        if (f.has("titleColor")) {
            button->setTitleColor(f.color3("titleColor"));
        }
        if (f.has("title")) {
            button->setTitleText(f.string("title"));
        }
        // The look is applied only if the button has a title label at this point, so this stays
        // after the title's font and text are set.
        if (Text* title = button->getTitleRenderer()) {
            applyTextLook(title, f, {"titleShadowColor", "titleOutlineColor", "titleOutlineSize"});
        }
        return button;
    }
    case Kind::Text: {
        RefPtr<Text> text = Text::create();
        if (f.has("fontName")) {
            text->setFontName(f.string("fontName"));
        }
        const int size = f.has("fontSize") ? f.integer("fontSize", 1, 1000) : text->getFontSize();
        // Where a layout has less room than large text takes, it names the size it has room for.
        const bool grows = LayoutReader::scaledFontSize(size) != size;
        // When scaling would change the size, "largeFontSize" is taken as it stands, without being
        // scaled. With scale 1.5 and ceiling 40, a "fontSize" of 20 becomes 30, but with
        // "largeFontSize" 26 the result is 26. At scale 1 the field is not read and the size stays
        // 20.
        text->setFontSize(grows && f.has("largeFontSize") ? f.integer("largeFontSize", 1, 1000)
                                                          : LayoutReader::scaledFontSize(size));
        if (f.has("fontColor")) {
            text->setTextColor(f.color4("fontColor", false));
        }
        applyTextLook(text.get(), f, {"shadowColor", "outlineColor", "outlineSize"});
        if (f.has("text")) {
            text->setString(f.string("text"));
        }
        return text;
    }
    case Kind::ImageView: {
        RefPtr<ImageView> view = ImageView::create();
        if (f.has("image")) {
            view->loadTexture(f.string("image"), imageType);
        }
        applyImageSize(view.get(), f);
        return view;
    }
    case Kind::LoadingBar: {
        RefPtr<LoadingBar> bar = LoadingBar::create();
        if (f.has("image")) {
            bar->loadTexture(f.string("image"), imageType);
        }
        applyImageSize(bar.get(), f);
        if (f.has("percent")) {
            bar->setPercent(f.number("percent"));
        }
        if (f.has("direction")) {
            bar->setDirection(f.choice("direction", {"left", "right"}) == 0 ? LoadingBar::Direction::LEFT
                                                                            : LoadingBar::Direction::RIGHT);
        }
        return bar;
    }
    }
    // Reached only if a kind has no case above; it also keeps the function from ending without a
    // return value.
    f.fail("unhandled type");
}

// Shadow and outline of a label, from the fields of those names (a button's are "titleShadowColor", ...).
void TreeReader::applyTextLook(Text* text, const Fields& f, const TextLookKeys& keys) const {
    if (f.has(keys.shadowColor)) {
        text->enableShadow(f.color4(keys.shadowColor, false));
    }
    if (f.has(keys.outlineColor)) {
        // The outline size counts only together with an outline colour, and is 2 when the file
        // does not give one. A size without a colour changes nothing.
        int size = f.has(keys.outlineSize) ? f.integer(keys.outlineSize, 0, 64) : 2;
        text->enableOutline(f.color4(keys.outlineColor, false), size);
    }
}

void TreeReader::applyPanel(Layout* panel, const Fields& f) const {
    if (f.has("size")) {
        Vec2 size = f.pair("size");
        panel->setContentSize(Size(size.x, size.y));
    }
    if (f.has("backgroundColor")) {
        panel->setBackGroundColor(f.color4("backgroundColor", true));
    }
    if (f.has("backgroundImage")) {
        // The background follows the same "imageType" rule as other images, so without that field
        // the name is taken as a sheet frame.
        panel->setBackGroundImage(f.string("backgroundImage"), imageTypeOf(f));
    }
    if (f.has("layoutType")) {
        static const Layout::Type kinds[] = {Layout::Type::ABSOLUTE, Layout::Type::HORIZONTAL,
                                             Layout::Type::VERTICAL};
        panel->setLayoutType(kinds[f.choice("layoutType", {"absolute", "horizontal", "vertical"})]);
    }
    if (f.has("clipping")) {
        panel->setClippingEnabled(f.boolean("clipping"));
    }
}

// Image widgets size themselves from their image unless the file sizes them.
void TreeReader::applyImageSize(Widget* widget, const Fields& f) const {
    bool sized = f.has("size") || f.has("percentSize") ||
                 (f.has("stretchWidth") && f.boolean("stretchWidth")) ||
                 (f.has("stretchHeight") && f.boolean("stretchHeight"));
    if (sized) {
        widget->ignoreContentAdaptWithSize(false);
    }
}

void TreeReader::applyCommon(Node* node, const Fields& f) const {
    if (f.has("name")) {
        node->setName(f.string("name"));
    }
    if (f.has("tag")) {
        node->setTag(f.integer("tag"));
    }
    if (f.has("size")) {
        Vec2 size = f.pair("size");
        node->setContentSize(Size(size.x, size.y));
    }
    if (f.has("anchor")) {
        node->setAnchorPoint(f.pair("anchor"));
    }
    if (f.has("position")) {
        node->setPosition(f.pair("position"));
    }
    // The single-axis scales come after the uniform one so that they have the last word: "scale" 2
    // with "scaleX" 3 is meant to end as 3 across and 2 up.
    if (f.has("scale")) {
        node->setScale(f.number("scale"));
    }
    if (f.has("scaleX")) {
        node->setScaleX(f.number("scaleX"));
    }
    if (f.has("scaleY")) {
        node->setScaleY(f.number("scaleY"));
    }
    if (f.has("rotation")) {
        node->setRotation(f.number("rotation"));
    }
    if (f.has("opacity")) {
        node->setOpacity(static_cast<uint8_t>(f.integer("opacity", 0, 255)));
    }
    if (f.has("visible")) {
        node->setVisible(f.boolean("visible"));
    }
    if (f.has("zOrder")) {
        node->setLocalZOrder(f.integer("zOrder"));
    }
    if (f.has("color")) {
        node->setColor(f.color3("color"));
    }
}

// Only fields present in the file are written, so the others keep the defaults of
// RelativePlacement.
void TreeReader::applyPlacement(RelativePlacement& placement, const Fields& f) const {
    if (f.has("percentPosition")) {
        placement.percentPosition = f.pair("percentPosition");
    }
    if (f.has("percentSize")) {
        placement.percentSize = f.pair("percentSize");
    }
    if (f.has("left")) {
        placement.left = f.number("left");
    }
    if (f.has("right")) {
        placement.right = f.number("right");
    }
    if (f.has("top")) {
        placement.top = f.number("top");
    }
    if (f.has("bottom")) {
        placement.bottom = f.number("bottom");
    }
    if (f.has("stretchWidth")) {
        placement.stretchWidth = f.boolean("stretchWidth");
    }
    if (f.has("stretchHeight")) {
        placement.stretchHeight = f.boolean("stretchHeight");
    }
}

void TreeReader::applyWidget(Widget* widget, const Fields& f) const {
    if (f.has("touchEnabled")) {
        widget->setTouchEnabled(f.boolean("touchEnabled"));
    }
    if (f.has("enabled")) {
        widget->setEnabled(f.boolean("enabled"));
    }
    if (f.has("bright")) {
        widget->setBright(f.boolean("bright"));
    }
    // One parameter object carries both settings, so it is made when either is present. The
    // missing one keeps its default: no gravity, or a margin of zero on all sides.
    if (f.has("gravity") || f.has("margin")) {
        using G = LinearLayoutParameter::LinearGravity;
        auto parameter = LinearLayoutParameter::create();
        if (f.has("gravity")) {
            // Follows the order of the words below, which differs from the enum's. "right" is
            // index 2 and picks G::RIGHT here, whereas a cast of 2 to the enum would give TOP.
            static const G gravities[] = {
                G::NONE, G::LEFT, G::RIGHT, G::TOP, G::BOTTOM, G::CENTER_VERTICAL, G::CENTER_HORIZONTAL};
            parameter->setGravity(gravities[f.choice("gravity", {"none", "left", "right", "top", "bottom",
                                                                 "center_vertical", "center_horizontal"})]);
        }
        if (f.has("margin")) {
            std::vector<float> m = f.numbers("margin", 4);
            // The file's order is left, top, right, bottom, so [4, 8, 0, 2] keeps 8 free above the
            // widget and 2 below.
            parameter->setMargin(Margin{m[0], m[1], m[2], m[3]});
        }
        widget->setLayoutParameter(parameter);
    }
}

void TreeReader::readChildren(Node* parent, const Fields& f, const std::string& path, int depth) {
    if (!f.has("children")) {
        return;
    }
    const Json& children = f.get("children");
    if (!children.IsArray()) {
        f.failField("children", "must be an array of widgets");
    }
    // A scroll view shows its content through its inner container.
    auto* scroll = dynamic_cast<ScrollView*>(parent);
    Node* holder = scroll ? scroll->getInnerContainer() : parent;
    for (rapidjson::SizeType i = 0; i < children.Size(); ++i) {
        // The child comes back with its own descendants already attached. Its path is built from
        // the parent's bare path, without the quoted name, so nested paths read like
        // root.children[0].children[1].
        RefPtr<Node> child = read(children[i], path + ".children[" + std::to_string(i) + "]", depth + 1);
        holder->addChild(child.get());
    }
}

// Relies on checkTopLevel having shown that "sheets" is an array of strings. A sheet that fails to
// load is only logged and the build goes on.
void loadSheets(const std::string& file, const Json& document) {
    if (!document.HasMember("sheets")) {
        return;
    }
    for (const Json& sheet : document["sheets"].GetArray()) {
        std::string name(sheet.GetString(), sheet.GetStringLength());
        if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name)) {
            Log::error("ui", "layout %s: sprite sheet not loaded [%s]", file.c_str(), name.c_str());
        }
    }
}

// Relies on checkTopLevel for the shape of the table: four numbers for each name. The entries keep
// the file's order, and if a name is repeated read() applies the later one last.
InsetTable readInsets(const Json& document) {
    InsetTable table;
    if (document.HasMember("capInsets")) {
        for (const auto& member : document["capInsets"].GetObject()) {
            const Json& v = member.value;
            table.emplace_back(std::string(member.name.GetString(), member.name.GetStringLength()),
                               CapInsets{float(v[0].GetDouble()), float(v[1].GetDouble()),
                                         float(v[2].GetDouble()), float(v[3].GetDouble())});
        }
    }
    return table;
}

// Checks the parts that loadSheets and readInsets then use without tests of their own, so it must
// run before them. It requires "root" to be present but leaves its type to TreeReader::read.
void checkTopLevel(const std::string& file, const Json& document) {
    Fields top(file, document, "top level");
    if (!document.IsObject()) {
        top.fail("the file must hold a JSON object");
    }
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it) {
        std::string field(it->name.GetString(), it->name.GetStringLength());
        if (field != "sheets" && field != "root" && field != "capInsets") {
            top.fail("unknown field \"" + field + "\"");
        }
    }
    if (top.has("sheets")) {
        const Json& sheets = top.get("sheets");
        if (!sheets.IsArray() ||
            !std::all_of(sheets.Begin(), sheets.End(), [](const Json& s) { return s.IsString(); })) {
            top.failField("sheets", "must be an array of strings");
        }
    }
    if (top.has("capInsets")) {
        const Json& table = top.get("capInsets");
        auto isInsets = [](const Json& v) {
            return v.IsArray() && v.Size() == 4 && std::all_of(v.Begin(), v.End(), [](const Json& n) {
                       return n.IsNumber() && n.GetDouble() >= 0;
                   });
        };
        if (!table.IsObject() || !std::all_of(table.MemberBegin(), table.MemberEnd(),
                                              [&](const auto& m) { return isInsets(m.value); })) {
            top.failField("capInsets",
                          "must map image names to [left, top, right, bottom] numbers of at least 0");
        }
    }
    if (!top.has("root")) {
        top.fail("missing field \"root\"");
    }
}

float g_textScale = 1.0f;
// At 0, scaledFontSize returns positive sizes unchanged, so scaling stays off until setTextScale
// gives a ceiling.
int g_textCeiling = 0;

} // namespace

// A scale of zero or less falls back to 1. Text that has already been built is not touched; the
// new values count for sizes computed from now on.
void LayoutReader::setTextScale(float scale, int ceiling) {
    g_textScale = scale > 0 ? scale : 1.0f;
    g_textCeiling = ceiling;
}

float LayoutReader::textScale() {
    return g_textScale;
}

int LayoutReader::scaledFontSize(int size) {
    if (size >= g_textCeiling) {
        return size;
    }
    const int scaled = static_cast<int>(std::lround(static_cast<float>(size) * g_textScale));
    return std::clamp(scaled, 1, g_textCeiling);
}

RefPtr<Node> LayoutReader::createNode(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    // Looked up first so that a missing file is logged as missing and not as malformed JSON.
    if (files->fullPathForFilename(path).empty()) {
        Log::error("ui", "layout file not found [%s]", path.c_str());
        return nullptr;
    }
    return createNodeFromString(files->getStringFromFile(path), path);
}

// The path only labels messages here; nothing is read from it. Null is returned for malformed JSON
// and for any LayoutError, after a log line.
RefPtr<Node> LayoutReader::createNodeFromString(const std::string& json, const std::string& path) {
    rapidjson::Document document;
    // Iterative parsing: a file of deeply nested brackets cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
    if (document.HasParseError()) {
        Log::error("ui", "layout %s: malformed JSON at offset %zu: %s", path.c_str(),
                   document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError()));
        return nullptr;
    }
    try {
        checkTopLevel(path, document);
        loadSheets(path, document);
        // The inset table is a temporary that lives until the end of this statement, which is long
        // enough for the reference TreeReader holds. Splitting the statement would require a named
        // table.
        RefPtr<Node> root = TreeReader(path, readInsets(document)).read(document["root"], "root");
        // Runs once on the finished tree, since relative placements are only recorded while
        // reading.
        Helper::doLayout(root.get());
        return root;
    } catch (const LayoutError& error) {
        Log::error("ui", "%s", error.message.c_str());
        return nullptr;
    }
}

} // namespace rr::ui
