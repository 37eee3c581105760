// sinf, cosf and sincosf of the web build, computing what glibc (Debian 12's 2.36) computes natively on
// x86-64, so that the physics (Box2D turns bodies with them, the terrain's curves use cosf) takes the same
// steps in the browser as in the native game: musl's versions, emscripten's own, differ in the last bit
// for some arguments, and one such bit sends a run elsewhere after a few seconds.
//
// The algorithm and its coefficients are glibc's (which took them from Arm's optimized-routines). glibc
// on a CPU with fused multiply-add runs a variant compiled with FMA; each multiply-add it fuses is
// written here as fma(), so the result is the same on WebAssembly, which has none (fma() is exact
// there in software).
#include <math.h>
#include <stdint.h>
#include <string.h>

// Each function sorts its argument by size: tiny values are answered directly, small ones go
// straight to a polynomial, and larger finite ones are first reduced to a remainder within about
// pi / 4 of zero plus a quarter-turn count n. The parity of n chooses between the sine and cosine
// polynomials, while its second bit chooses the table entry and, with n's low bit, the sign. Work
// is done in double and rounded to float once at the end. The order of operations and the
// placement of each fma() decide the last bit, so even algebraically equal rewrites can change
// results.
typedef struct {
    double sign[4];
    double hpi_inv; // 2 / pi * 2^24
    double hpi;     // pi / 2
    double c0, c1, c2, c3, c4;
    double s1, s2, s3;
} sincos_t;

// The second entry negates only the cosine coefficients. A negative sine comes from flipping x by
// sign[] instead, which leaves the even cosine polynomial untouched.
static const sincos_t table[2] = {{{1.0, -1.0, -1.0, 1.0},
                                   0x1.45F306DC9C883p+23,
                                   0x1.921FB54442D18p0,
                                   0x1p0,
                                   -0x1.ffffffd0c621cp-2,
                                   0x1.55553e1068f19p-5,
                                   -0x1.6c087e89a359dp-10,
                                   0x1.99343027bf8c3p-16,
                                   -0x1.555545995a603p-3,
                                   0x1.1107605230bc4p-7,
                                   -0x1.994eb3774cf24p-13},
                                  {{1.0, -1.0, -1.0, 1.0},
                                   0x1.45F306DC9C883p+23,
                                   0x1.921FB54442D18p0,
                                   -0x1p0,
                                   0x1.ffffffd0c621cp-2,
                                   -0x1.55553e1068f19p-5,
                                   0x1.6c087e89a359dp-10,
                                   -0x1.99343027bf8c3p-16,
                                   -0x1.555545995a603p-3,
                                   0x1.1107605230bc4p-7,
                                   -0x1.994eb3774cf24p-13}};

// A 32-bit window sliding over the bits of 2 / pi, one byte per entry, so entries i, i + 4 and i +
// 8 join into 96 consecutive bits. The largest index used is 15 + 8 = 23.
static const uint32_t inv_pio4[24] = {0xa2,       0xa2f9,     0xa2f983,   0xa2f9836e, 0xf9836e4e, 0x836e4e44,
                                      0x6e4e4415, 0x4e441529, 0x441529fc, 0x1529fc27, 0x29fc2757, 0xfc2757d1,
                                      0x2757d1f5, 0x57d1f534, 0xd1f534dd, 0xf534ddc0, 0x34ddc0db, 0xddc0db62,
                                      0xc0db6295, 0xdb629599, 0x6295993c, 0x95993c43, 0x993c4390, 0x3c439041};

static const double pi63 = 0x1.921FB54442D18p-62;
static const float pio4 = 0x1.921FB6p-1f;

static inline uint32_t asuint(float f) {
    uint32_t i;
    memcpy(&i, &f, 4);
    return i;
}
// Drops the sign and keeps the exponent and top three mantissa bits, so comparisons are coarse:
// the pio4 bound really cuts at 0.75. Infinity and NaN sort above every finite value.
static inline uint32_t abstop12(float x) {
    return (asuint(x) >> 20) & 0x7ff;
}

// Needs |x| below 120, where r stays near 1.28e9 and fits int32_t. Adding half of 2^24 before the
// shift rounds to the nearest quarter turn: x = 3 gives 1.91, so n = 2 and the remainder is 3 - pi
// = -0.1416.
static inline double reduce_fast(double x, const sincos_t* p, int* np) {
    double r = x * p->hpi_inv;
    int n = ((int32_t)r + 0x800000) >> 24;
    *np = n;
    return fma(-(double)n, p->hpi, x);
}

// Works on the magnitude only; callers add the sign bit to n. For 120.0f the index is 0 and the
// shift 5; 120 is 76.394 quarter turns, whole turns drop out, and the result is n = 0 with
// remainder 0.619.
static inline double reduce_large(uint32_t xi, int* np) {
    const uint32_t* arr = &inv_pio4[(xi >> 26) & 15];
    int shift = (xi >> 23) & 7;
    uint64_t n, res0, res1, res2;
    xi = (xi & 0xffffff) | 0x800000;
    xi <<= shift;
    // The 32-bit product wraps on purpose: the lost bits are whole turns.
    res0 = xi * arr[0];
    res1 = (uint64_t)xi * arr[4];
    res2 = (uint64_t)xi * arr[8];
    res0 = (res2 >> 32) | (res0 << 32);
    res0 += res1;
    // Rounds to the nearest quarter turn, counted in units of 2^62. Wraparound near a full turn
    // yields n = 0, and the subtraction leaves a remainder that reads correctly as signed.
    n = (res0 + (1ULL << 61)) >> 62;
    res0 -= n << 62;
    double x = (double)(int64_t)res0;
    *np = (int)n;
    return x * pi63;
}

// Even n evaluates the odd sine series, odd n the even cosine series, in which the sign of x has
// no effect.
static inline float sinf_poly(double x, double x2, const sincos_t* p, int n) {
    if ((n & 1) == 0) {
        double x3 = x * x2;
        double s1 = fma(x2, p->s3, p->s2);
        double x7 = x3 * x2;
        double s = fma(x3, p->s1, x);
        return (float)fma(x7, s1, s);
    }
    double x4 = x2 * x2;
    double c2 = fma(x2, p->c4, p->c3);
    double c1 = fma(x2, p->c1, p->c0);
    double x6 = x4 * x2;
    double c = fma(x4, p->c2, c1);
    return (float)fma(x6, c2, c);
}

static inline void sincosf_poly(double x, double x2, const sincos_t* p, int n, float* sinp, float* cosp) {
    double x3 = x2 * x, x4 = x2 * x2;
    double s1 = fma(x2, p->s3, p->s2), c2 = fma(x2, p->c4, p->c3);
    // An odd quarter turn exchanges sine and cosine, so swapping the pointers lets the code below
    // stay the same.
    if (n & 1) {
        float* tmp = cosp;
        cosp = sinp;
        sinp = tmp;
    }
    double c1 = fma(x2, p->c1, p->c0);
    double x5 = x3 * x2, x6 = x4 * x2;
    double s = fma(x3, p->s1, x), c = fma(x4, p->c2, c1);
    *sinp = (float)fma(x5, s1, s);
    *cosp = (float)fma(x6, c2, c);
}

float sinf(float y) {
    double x = y;
    int n;
    const sincos_t* p = &table[0];
    if (abstop12(y) < abstop12(pio4)) {
        double s = x * x;
        // Here the cubic term is under half a unit in the last place, so y is already the rounded
        // sine, and negative zero keeps its sign.
        if (abstop12(y) < abstop12(0x1p-12f)) {
            return y;
        }
        return sinf_poly(x, s, p, 0);
    }
    if (abstop12(y) < abstop12(120.0f)) {
        x = reduce_fast(x, p, &n);
        double s = p->sign[n & 3];
        if (n & 2) {
            p = &table[1];
        }
        return sinf_poly(x * s, x * x, p, n);
    }
    if (abstop12(y) < abstop12(INFINITY)) {
        uint32_t xi = asuint(y);
        int sign = xi >> 31;
        x = reduce_large(xi, &n);
        // A negative y shifts the sign and table choice by half a cycle of n, but the parity
        // passed on stays that of n.
        double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2) {
            p = &table[1];
        }
        return sinf_poly(x * s, x * x, p, n);
    }
    // Infinity and NaN both end as NaN.
    return (y - y) / (y - y);
}

float cosf(float y) {
    double x = y;
    int n;
    const sincos_t* p = &table[0];
    if (abstop12(y) < abstop12(pio4)) {
        if (abstop12(y) < abstop12(0x1p-12f)) {
            return 1.0f;
        }
        return sinf_poly(x, x * x, p, 1);
    }
    if (abstop12(y) < abstop12(120.0f)) {
        x = reduce_fast(x, p, &n);
        double s = p->sign[n & 3];
        if (n & 2) {
            p = &table[1];
        }
        // Cosine is sine a quarter turn on, so flipping the low bit of n picks the other
        // polynomial. With n = 1 this gives -sin(x), the minus coming from sign[1].
        return sinf_poly(x * s, x * x, p, n ^ 1);
    }
    if (abstop12(y) < abstop12(INFINITY)) {
        uint32_t xi = asuint(y);
        int sign = xi >> 31;
        x = reduce_large(xi, &n);
        double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2) {
            p = &table[1];
        }
        return sinf_poly(x * s, x * x, p, n ^ 1);
    }
    return (y - y) / (y - y);
}

void sincosf(float y, float* sinp, float* cosp) {
    double x = y;
    int n;
    const sincos_t* p = &table[0];
    if (abstop12(y) < abstop12(pio4)) {
        if (abstop12(y) < abstop12(0x1p-12f)) {
            *sinp = y;
            *cosp = 1.0f;
            return;
        }
        sincosf_poly(x, x * x, p, 0, sinp, cosp);
        return;
    }
    if (abstop12(y) < abstop12(120.0f)) {
        x = reduce_fast(x, p, &n);
        double s = p->sign[n & 3];
        if (n & 2) {
            p = &table[1];
        }
        sincosf_poly(x * s, x * x, p, n, sinp, cosp);
        return;
    }
    if (abstop12(y) < abstop12(INFINITY)) {
        uint32_t xi = asuint(y);
        int sign = xi >> 31;
        x = reduce_large(xi, &n);
        double s = p->sign[(n + sign) & 3];
        if ((n + sign) & 2) {
            p = &table[1];
        }
        sincosf_poly(x * s, x * x, p, n, sinp, cosp);
        return;
    }
    *sinp = *cosp = y - y;
}
