/*
 * Computes the sample textures, either pixel by pixel from repeatable noise or with QPainter where
 * a design needs clean shapes. Hash turns lattice coordinates and a seed into numbers, Noise
 * blends them and Fbm layers the result, so a painter varies its surface by choosing periods and
 * seeds. The per-pixel painters write through RgbImage::Set, which clamps and quantises. Emblem is
 * drawn on a QImage and copied by FromQImage, so it skips that quantising, while BannerBitmap
 * stays a QImage. No state is kept between calls, so each call repaints the same picture.
 */
#include "sample/SampleTextures.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sample {
namespace {

constexpr int N = kTextureSize;
constexpr float kPi = 3.14159265f;

// Unsigned arithmetic matters here: the products are meant to wrap, which is undefined for signed
// integers. Changing a constant or a seed changes the pattern of the textures that draw on it.
uint32_t Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps 24 bits, which a float holds exactly, so the result is at least 0 and stays below 1.
float Rand(int x, int y, int seed) { return static_cast<float>(Hash(x, y, seed) & 0xFFFFFF) / 16777216.0f; }

// Maps 0 to 0 and 1 to 1 with zero slope at both ends, so neighbouring noise cells meet without a
// visible crease.
float Smooth(float t) { return t * t * (3 - 2 * t); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Value noise over a lattice of period x period cells on the unit square, so that
// it tiles: (fx, fy) are fractions of the texture.
float Noise(float fx, float fy, int period, int seed) {
    const float x = fx * static_cast<float>(period), y = fy * static_cast<float>(period);
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float tx = Smooth(x - static_cast<float>(x0)), ty = Smooth(y - static_cast<float>(y0));
    auto at = [&](int i, int j) {
        // Wraps lattice indices so the far edge reuses the values of the near one; the second
        // modulo handles negatives. With period 4, fx = 0.9 gives x = 3.6, which blends column 3
        // with column 4, and column 4 wraps to 0.
        return Rand(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    return Mix(Mix(at(x0, y0), at(x0 + 1, y0), tx), Mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// Each octave doubles the lattice frequency and halves the weight. Doubling keeps the period a
// whole number, so the sum still repeats over the unit square. Dividing by the weights keeps the
// result in 0..1: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is needed,
// or this divides zero by zero.
float Fbm(float fx, float fy, int period, int octaves, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise(fx, fy, period << o, seed + o);
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

// Samples at the pixel's centre, so pixel 0 gives 0.5 / 256 and the last pixel stays just short of
// 1.
float Frac(int px) { return (static_cast<float>(px) + 0.5f) / N; }

// Colours in steps of 1/48: flat areas stay flat, so the LZ chunks find runs.
float Step(float c) { return std::round(std::clamp(c, 0.0f, 1.0f) * 48) / 48; }

// Expects an image of at least N x N pixels. Copying by scan line keeps this right even where
// QImage pads its rows, since the target is tightly packed.
RgbImage FromQImage(const QImage& src) {
    const QImage img = src.convertToFormat(QImage::Format_RGB888);
    RgbImage out;
    for (int y = 0; y < N; ++y) std::copy_n(img.constScanLine(y), N * 3, &out.rgb[static_cast<size_t>(y) * N * 3]);
    return out;
}

// A compass star with a long north point, on a red disc in a gold ring; `r` is the
// disc's radius about `c`.
void PaintBadge(QPainter& p, QPointF c, double r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 168, 62));
    p.drawEllipse(c, r * 1.12, r * 1.12);
    p.setBrush(QColor(150, 28, 30));
    p.drawEllipse(c, r, r);
    for (int k = 0; k < 8; ++k) {
        // Starts at -90 degrees because y grows downwards, so k = 0 points up and k = 2 points
        // right.
        const double a = double(k) * kPi / 4 - kPi / 2;
        // Up is the longest point, the other even ones are shorter and the odd diagonals shortest.
        // With r = 88 they reach about 86, 70 and 44 pixels, all inside the disc.
        const double len = (k == 0 ? 0.98 : k % 2 == 0 ? 0.8 : 0.5) * r, half = 0.16 * r;
        QPainterPath star;
        star.moveTo(c);
        star.lineTo(c + QPointF(std::cos(a - 0.5) * half, std::sin(a - 0.5) * half));
        star.lineTo(c + QPointF(std::cos(a) * len, std::sin(a) * len));
        star.lineTo(c + QPointF(std::cos(a + 0.5) * half, std::sin(a + 0.5) * half));
        star.closeSubpath();
        p.setBrush(k % 2 == 0 ? QColor(245, 236, 210) : QColor(214, 168, 62));
        p.drawPath(star);
    }
    p.setBrush(QColor(214, 168, 62));
    p.drawEllipse(c, r * 0.12, r * 0.12);
    // A crescent west of the star tells left from right.
    QPainterPath moon;
    moon.addEllipse(c + QPointF(-0.62 * r, -0.55 * r), 0.16 * r, 0.16 * r);
    QPainterPath bite;
    // The bite is smaller and shifted right and up, far enough to cut through the moon's rim,
    // which leaves a crescent open on that side.
    bite.addEllipse(c + QPointF(-0.55 * r, -0.6 * r), 0.13 * r, 0.13 * r);
    p.drawPath(moon.subtracted(bite));
}

}  // namespace

// x and y must lie in 0..N-1, as the index is not checked. Adding 0.5 before the cast rounds to
// nearest: 0.5 stays 24/48 and is stored as 128, and 1 gives 255.5, which truncates to 255.
void RgbImage::Set(int x, int y, float r, float g, float b) {
    uint8_t* px = &rgb[(static_cast<size_t>(y) * N + static_cast<size_t>(x)) * 3];
    px[0] = static_cast<uint8_t>(Step(r) * 255 + 0.5f);
    px[1] = static_cast<uint8_t>(Step(g) * 255 + 0.5f);
    px[2] = static_cast<uint8_t>(Step(b) * 255 + 0.5f);
}

RgbImage Planks() {
    RgbImage img;
    constexpr int kWidth = 32;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int plank = x / kWidth, lx = x % kWidth;
            const int joint = static_cast<int>(Hash(plank, 0, 11) % N);  // a butt joint per plank
            // Rows below this plank's joint, wrapped round the texture; adding N keeps the value
            // from going negative. With the joint at 200, row 10 gives (10 - 200 + 256) % 256 =
            // 66.
            const int ly = (y - joint + N) % N;
            const float tone = 0.8f + 0.35f * Rand(plank, 1, 12);
            // Up to 6 pixels of sideways shift bend the grain lines. The seed includes the plank,
            // so the grain does not carry on across a gap.
            const float warp = 6 * Fbm(Frac(x), Frac(y), 4, 3, 13 + plank);
            const float grain = 0.5f + 0.5f * std::sin((static_cast<float>(lx) + warp) * 0.9f + 7 * Rand(plank, 2, 14));
            const float fine = Fbm(Frac(x), Frac(y), 32, 2, 15);
            float k = tone * (0.78f + 0.16f * grain + 0.12f * fine);
            if (lx < 2 || ly < 2) k *= 0.3f;  // gaps between planks
            else if (lx == 2 || lx == kWidth - 1) k *= 0.75f;
            // Two nails sit 6 rows below the joint, so they move with it. The squared distance
            // limit of 3 makes each a 3 x 3 block.
            const int nailY = 6, nailX[2] = {7, kWidth - 8};
            for (int nx : nailX)
                if ((lx - nx) * (lx - nx) + (ly - nailY) * (ly - nailY) <= 3) k *= 0.35f;
            img.Set(x, y, 0.62f * k, 0.42f * k, 0.24f * k);
        }
    return img;
}

RgbImage Plates() {
    RgbImage img;
    constexpr int kPlate = 64;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int px = x / kPlate, py = y / kPlate, lx = x % kPlate, ly = y % kPlate;
            const float tone = 0.9f + 0.15f * Rand(px, py, 21);
            float k = tone * (1.0f - 0.25f * static_cast<float>(ly) / kPlate);  // grime gathers low
            k *= 0.9f + 0.1f * Fbm(Frac(x), Frac(y) * 0.25f, 8, 2, 22);
            float r = 0.46f * k, g = 0.5f * k, b = 0.54f * k;
            if (lx < 2 || ly < 2) r = g = b = 0.12f;  // seams
            else if (lx == 2 || ly == 2) r += 0.12f, g += 0.12f, b += 0.12f;
            // Rivets along every edge: a lit upper left, a shaded lower right.
            for (int edge : {7, kPlate - 6}) {
                // Remainders 3 to 7 are the five pixels around a centre. For lx = 9 the remainder
                // is 7, so cx = 9 - 7 + 5 = 7. Near a corner both tests can hold, and the row's
                // centre is then used.
                const bool onRowX = std::abs(ly - edge) <= 2 && (lx - 2) % 10 >= 3 && (lx - 2) % 10 <= 7;
                const bool onRowY = std::abs(lx - edge) <= 2 && (ly - 2) % 10 >= 3 && (ly - 2) % 10 <= 7;
                if (onRowX || onRowY) {
                    // rivets every 10 pixels, centred 5 past each step
                    const int cx = onRowX ? lx - (lx - 2) % 10 + 5 : edge;
                    const int cy = onRowX ? edge : ly - (ly - 2) % 10 + 5;
                    const int dx = lx - cx, dy = ly - cy;
                    if (dx * dx + dy * dy <= 5) {
                        const float lit = dx + dy < 0 ? 0.82f : dx + dy > 0 ? 0.28f : 0.6f;
                        r = g = lit, b = lit + 0.04f;
                    }
                }
            }
            img.Set(x, y, r, g, b);
        }
    return img;
}

RgbImage Stone() {
    RgbImage img;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float fx = Frac(x), fy = Frac(y);
            const float base = Fbm(fx, fy, 4, 5, 31);
            // Distance of the noise from its middle value, small along thin winding contours,
            // which become the cracks. Noise of 0.51 gives 0.01 and darkens by 0.45 + 0.1 = 0.55,
            // so a crack is darkest along its centre.
            const float ridge = std::fabs(Fbm(fx, fy, 3, 4, 32) - 0.5f);
            const float grit = Rand(x, y, 33);
            float k = 0.45f + 0.5f * base + 0.08f * grit;
            if (ridge < 0.018f) k *= 0.45f + 10 * ridge;  // cracks
            const float pit = Noise(fx, fy, 16, 34);
            if (pit > 0.82f) k *= 0.7f;
            const float warm = Fbm(fx, fy, 2, 2, 35);
            img.Set(x, y, k * (0.5f + 0.12f * warm), k * (0.47f + 0.05f * warm), k * 0.42f);
        }
    return img;
}

RgbImage Emblem() {
    QImage q(N, N, QImage::Format_RGB32);
    q.fill(QColor(24, 38, 78));
    QPainter p(&q);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(214, 168, 62), 8));
    // The pen straddles its rectangle, so this 8-pixel frame covers 6 to 14 pixels from the edge.
    // The badge's ring reaches to about 29 and clears the inner line at 22.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(10, 10, N - 20, N - 20));
    p.setPen(QPen(QColor(214, 168, 62), 2));
    p.drawRect(QRectF(22, 22, N - 44, N - 44));
    PaintBadge(p, QPointF(N / 2.0, N / 2.0), 88);
    // Painting is finished before the pixels are read back.
    p.end();
    return FromQImage(q);
}

RgbImage Canvas() {
    RgbImage img;
    constexpr int kPanel = 32;  // rows per sewn panel
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float fx = Frac(x), fy = Frac(y);
            // The difference of 0.04 between neighbours exceeds one colour step of 1/48 even after
            // the tint below, so quantising does not swallow the weave.
            const float weave = ((x + y) & 1) ? 0.02f : -0.02f;
            const float streak = Fbm(fx * 0.5f, fy, 2, 4, 41);  // weathering along the panels
            // Darkens only where the streak noise exceeds 0.45; at 0.75 it takes off 0.22 * 0.3 *
            // 2 = 0.132.
            float k = 0.93f + weave - 0.22f * std::max(0.0f, streak - 0.45f) * 2;
            const int ly = y % kPanel;
            if (ly == 0 || ly == 3) k *= 0.72f;            // the seam's two edges
            else if ((ly == 1 || ly == 2) && x % 6 < 3) k *= 0.85f;  // stitches
            img.Set(x, y, 0.86f * k, 0.83f * k, 0.74f * k);
        }
    return img;
}

RgbImage Stripes() {
    RgbImage img;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // Diagonal stripes 32 pixels wide. Moving 256 pixels either way passes eight stripes,
            // an even number, so the colours meet at the texture's edges.
            const bool red = ((x + y) / 32) % 2 == 0;
            float r = red ? 0.72f : 0.92f, g = red ? 0.12f : 0.86f, b = red ? 0.09f : 0.7f;
            const float chip = Fbm(Frac(x), Frac(y), 8, 4, 51);
            if (chip > 0.68f) r = g = b = 0.5f + 0.1f * Rand(x, y, 52);  // bare metal
            else if ((x + y) % 32 == 0) r *= 0.7f, g *= 0.7f, b *= 0.7f;
            img.Set(x, y, r, g, b);
        }
    return img;
}

RgbImage Glass() {
    RgbImage img;
    constexpr int kPane = 64;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int lx = x % kPane;
            const bool frame = lx < 8 || lx >= kPane - 8 || y < 24 || y >= N - 24;
            float r, g, b;
            if (frame) {
                const float k = (lx == 8 || y == 24) ? 0.3f : 0.55f;
                r = 0.55f * k, g = 0.4f * k, b = 0.18f * k;
            } else {
                const float t = static_cast<float>(y - 24) / (N - 48);
                r = 0.1f + 0.08f * t, g = 0.22f + 0.12f * t, b = 0.3f + 0.1f * t;
                // Dividing y by 3 slants the reflection one pixel left for every three rows down:
                // at y = 60 it covers lx 11 to 17. The modulo brings it back in from the pane's
                // right side.
                const int d = (lx + y / 3) % kPane;
                if (d > 30 && d < 38) r += 0.25f, g += 0.28f, b += 0.3f;  // a reflection
            }
            img.Set(x, y, r, g, b);
        }
    return img;
}

QImage BannerBitmap() {
    QImage q(N, N, QImage::Format_RGB32);
    q.fill(QColor(22, 60, 120));
    QPainter p(&q);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = kBannerClothColumns;
    // A white chevron behind the badge and a gold border all round.
    QPainterPath chevron;
    // A V-shaped band, lowest at the cloth's middle. It runs to both cloth edges, where the border
    // drawn afterwards covers its ends.
    chevron.moveTo(0, N * 0.55);
    chevron.lineTo(w / 2, N * 0.8);
    chevron.lineTo(w, N * 0.55);
    chevron.lineTo(w, N * 0.7);
    chevron.lineTo(w / 2, N * 0.95);
    chevron.lineTo(0, N * 0.7);
    chevron.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 232, 220));
    p.drawPath(chevron);
    p.setPen(QPen(QColor(214, 168, 62), 10));
    p.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the 10-pixel border ends flush with the cloth and does not
    // run into the strip.
    p.drawRect(QRectF(5, 5, w - 10, N - 10));
    PaintBadge(p, QPointF(w / 2, N * 0.36), 58);
    p.end();
    // The wooden strip: grain along the rows, the pole's length.
    for (int y = 0; y < N; ++y)
        for (int x = kBannerClothColumns; x < N; ++x) {
            // The sine follows x, so shades change across the strip, and the noise shifts its
            // phase by up to 4 radians to make the lines waver. k stays within 0.7 to 1, which
            // keeps the colours in range for qRgb.
            const float grain = 0.5f + 0.5f * std::sin(static_cast<float>(x) * 1.3f + 4 * Fbm(Frac(x), Frac(y), 4, 3, 61));
            const float k = 0.7f + 0.3f * grain;
            q.setPixel(x, y, qRgb(int(150 * k), int(98 * k), int(52 * k)));
        }
    return q;
}

}  // namespace sample
