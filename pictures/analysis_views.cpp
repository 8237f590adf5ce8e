/*
 * Turns an analysis report into an indexed-colour picture of one view: magnitude, phase, group
 * delay, poles and zeros, or impulse and step responses. view_picture makes the blank picture and
 * hands a Canvas on it to the view's function. That function gathers the finite values' range,
 * builds the axes, has draw_frame draw the frame and settle the scales, then draws curves or marks
 * through the Frame it gets back, and the legend last. The order matters: an axis has no pixel
 * ends until draw_frame sets them, and later drawing covers earlier. Pixels and text records both
 * collect in the one ViewPicture that the Canvas refers to.
 */
#include "pictures/analysis_views.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <utility>

#include "analysis/number_text.h"
#include "analysis/summary.h"
#include "platform/fonts.h"

namespace pictures {

namespace {

// These numbers go into the pixels as they stand. The background fills the new picture and also
// clears the patch under a legend drawn inside the plot.
constexpr std::uint8_t background = 0;
constexpr std::uint8_t grid_colour = 8;
constexpr std::uint8_t frame_colour = 7;
constexpr std::uint8_t label_colour = 7;
constexpr std::uint8_t title_colour = 15;
constexpr std::uint8_t magnitude_colour = 14;
constexpr std::uint8_t half_power_colour = 12;
constexpr std::uint8_t phase_colour = 11;
constexpr std::uint8_t delay_colour = 10;
constexpr std::uint8_t circle_colour = 7;
constexpr std::uint8_t zero_colour = 11;
constexpr std::uint8_t pole_colour = 12;
constexpr std::uint8_t impulse_colour = 11;
constexpr std::uint8_t step_colour = 14;

// The numeric values matter: Canvas::text stores them unchanged in the text record's horiz field.
enum class Justify : std::uint8_t { left = 0, centre = 1, right = 2 };

// Pixel bounds with both ends belonging to the box, so its width is right - left + 1; fill and the
// clip test in line rely on that.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;  // inclusive
    int bottom = 0;
};

// Holds a reference to the picture, not a copy, so the ViewPicture must outlive it. The text size
// scales the 8 by 8 font and the curves' thickness, and through char_px the margins and spacing of
// the views.
class Canvas {
public:
    Canvas(ViewPicture& out, int text_size) : out_(out), size_(text_size) {}

    int char_px() const { return 8 * size_; }

    // The last guard for all drawing: a point outside the picture is dropped, so callers may pass
    // coordinates beyond its edges. Pixels lie row by row, y * width + x.
    void set(int x, int y, std::uint8_t colour) {
        auto& picture = out_.picture;
        if (x < 0 || y < 0 || x >= picture.width_px || y >= picture.height_px) return;
        picture.pixels[static_cast<std::size_t>(y) * picture.width_px + x] = colour;
    }

    // The segment inside clip only (Liang-Barsky first: an end far outside, a value at a
    // pole, costs no steps).
    void line(double x0, double y0, double x1, double y1, std::uint8_t colour, const Box& clip,
              int dash_px = 0) {
        // Infinite or NaN ends must stop here: the clipping arithmetic and the rounding to int
        // below have no meaningful result for them. A zero or negative value on a log axis arrives
        // as an infinity and so draws nothing.
        if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return;
        double t0 = 0.0, t1 = 1.0;
        const double dx = x1 - x0, dy = y1 - y0;
        const double p[4] = {-dx, dx, -dy, dy};
        // The clip box is widened by half a pixel on each side, because a point that far outside
        // still rounds to the edge pixel: with left 10, x = 9.5 becomes column 10.
        const double q[4] = {x0 - (clip.left - 0.5), (clip.right + 0.5) - x0, y0 - (clip.top - 0.5),
                             (clip.bottom + 0.5) - y0};
        for (int i = 0; i < 4; ++i) {
            // The segment runs parallel to this edge, so there is no crossing to divide for: it is
            // either wholly outside, which ends the call, or this edge does not limit it.
            if (p[i] == 0.0) {
                if (q[i] < 0.0) return;
                continue;
            }
            const double t = q[i] / p[i];
            // A negative p means the segment enters across this edge and raises t0, a positive one
            // that it leaves and lowers t1. From x 0 to 100 with columns 10 to 19, t0 becomes
            // 0.095 and t1 0.195; once t0 passes t1 nothing is left inside.
            if (p[i] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            if (t0 > t1) return;
        }
        int xa = static_cast<int>(std::lround(x0 + t0 * dx)),
            ya = static_cast<int>(std::lround(y0 + t0 * dy));
        const int xb = static_cast<int>(std::lround(x0 + t1 * dx)),
                  yb = static_cast<int>(std::lround(y0 + t1 * dy));
        const int sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
        const int ex = std::abs(xb - xa), ey = -std::abs(yb - ya);
        // Bresenham's error term, with ey kept negative so that one loop serves all slopes. For ex
        // = 4 and ey = -2 it starts at 2, and the steps go diagonal, across, diagonal, across: 4
        // columns and 2 rows, ending exactly on (xb, yb).
        int error = ex + ey;
        for (int n = 0;; ++n) {
            // Tested again for each pixel because an end on the widened border can round one pixel
            // past the box, as 19.5 rounds to 20 where right is 19.
            const bool inside = xa >= clip.left && xa <= clip.right && ya >= clip.top && ya <= clip.bottom;
            // Dashes count steps from the clipped start: with dash_px 4, steps 0 to 3 are drawn, 4
            // to 7 left out, and so on.
            if (inside && (dash_px == 0 || (n / dash_px) % 2 == 0)) set(xa, ya, colour);
            if (xa == xb && ya == yb) break;
            // Taken once before both tests, so that the change to error in the first does not
            // affect the second; when both hold, the step is diagonal.
            const int twice = 2 * error;
            if (twice >= ey) {
                error += ey;
                xa += sx;
            }
            if (twice <= ex) {
                error += ex;
                ya += sy;
            }
        }
    }

    // A curve's line: as thick as the font's strokes, so a large picture's curves do not
    // thin out beside its text.
    void stroke(double x0, double y0, double x1, double y1, std::uint8_t colour, const Box& clip) {
        // Draws size_ by size_ copies of the line, shifted right and down from the given one. Each
        // copy is clipped by itself, so a thick curve does not spill over the frame.
        for (int dy = 0; dy < size_; ++dy)
            for (int dx = 0; dx < size_; ++dx) line(x0 + dx, y0 + dy, x1 + dx, y1 + dy, colour, clip);
    }

    void fill(const Box& box, std::uint8_t colour) {
        for (int y = box.top; y <= box.bottom; ++y)
            for (int x = box.left; x <= box.right; ++x) set(x, y, colour);
    }

    // One fixed-width cell for each byte of the string.
    int text_width(const std::string& text) const { return static_cast<int>(text.size()) * char_px(); }

    // x: the left edge, the middle or the right edge of the text, as justify says; y: its
    // top. Recorded as outtextxy records what it draws, for symbol art.
    void text(const std::string& text, int x, int y, std::uint8_t colour, Justify justify = Justify::left) {
        if (text.empty()) return;
        const int width = text_width(text);
        const int left = justify == Justify::left ? x : justify == Justify::right ? x - width : x - width / 2;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // The cast keeps bytes above 127 from becoming a negative index where char is signed.
            const auto& glyph = vpc::font_8x8[static_cast<unsigned char>(text[i])];
            for (int row = 0; row < 8; ++row)
                for (int column = 0; column < 8; ++column)
                    if (((glyph[row] << column) & 0x80) != 0)
                        for (int dy = 0; dy < size_; ++dy)
                            for (int dx = 0; dx < size_; ++dx)
                                set(left + static_cast<int>(i) * char_px() + column * size_ + dx,
                                    y + row * size_ + dy, colour);
        }
        // The record holds the left edge worked out above, not the x passed in, so its position
        // reads the same for all justifications; horiz tells how the text was placed.
        vpc::GraphicsText record;
        record.text = text;
        record.left_px = left;
        record.top_px = y;
        record.size = size_;
        record.colour = colour;
        record.horiz = static_cast<std::uint8_t>(justify);
        out_.texts.push_back(std::move(record));
    }

private:
    ViewPicture& out_;
    int size_;
};

// An axis: the values lo..hi over the pixels from..to (to < from for a y axis).
struct Axis {
    double lo = 0.0;
    double hi = 1.0;
    bool log = false;
    double from_px = 0.0;
    double to_px = 1.0;
    std::vector<double> ticks;

    // Maps a value linearly, or by its logarithm, onto the pixel range without clamping, so values
    // outside lo..hi land outside the frame and are clipped when drawn. On a log axis 1..1000 over
    // pixels 100..400, 10 is a third of the way and gives 200. It needs hi different from lo, and
    // lo above 0 when log is set.
    double px(double v) const {
        double t = 0.0;
        if (log)
            t = v > 0.0 ? (std::log10(v) - std::log10(lo)) / (std::log10(hi) - std::log10(lo))
                        : -std::numeric_limits<double>::infinity();
        else
            t = (v - lo) / (hi - lo);
        return from_px + t * (to_px - from_px);
    }
};

// 1, 2, 2.5 or 5 times a power of ten: about count steps over span.
double nice_step(double span, int count) {
    // The span must be above 0 for the logarithm. The step is rounded up from the raw one, which
    // keeps the ticks from outnumbering the request by much: span 7.3 with count 5 gives 1.46,
    // which becomes 2.
    const double raw = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    const double nice = f <= 1.0 ? 1.0 : f <= 2.0 ? 2.0 : f <= 2.5 ? 2.5 : f <= 5.0 ? 5.0 : 10.0;
    return nice * power;
}

// The multiples of step from lo to hi: lo -1.3 with step 0.5 starts at k = -2, the tick -1. The
// slack of 1e-9 steps keeps a tick at either end that rounding has pushed just outside.
// Multiplying k by step, rather than adding steps up, keeps errors from growing along the axis.
std::vector<double> ticks_of(double lo, double hi, double step) {
    std::vector<double> ticks;
    for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9; k += 1.0) {
        const double v = k * step;
        // A rounding remainder or a negative zero becomes plain 0, so the label at the origin
        // reads as 0.
        ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
        // Bounds the list at 101 ticks, whatever range and step come in.
        if (ticks.size() > 100) break;
    }
    return ticks;
}

// A value axis over the values' range, out to whole steps as a plotting tool's autoscale
// goes; a flat curve gets a band of its own around it.
Axis value_axis(double lo, double hi, int count) {
    // Written as !(hi > lo) so that a NaN limit takes this branch too. The band is a tenth of the
    // value but at least 1: a curve flat at 0 gets -1..1, one flat at 50 gets 45..55.
    if (!(hi > lo) || hi - lo < 1e-9 * std::max(std::fabs(lo), std::fabs(hi))) {
        const double pad = std::max(1.0, std::fabs(lo) * 0.1);
        lo -= pad;
        hi += pad;
    }
    const double step = nice_step(hi - lo, count);
    Axis axis;
    // From -0.3 to 7.2 with count 5 the step is 2 and the axis runs from -2 to 8. The 1e-9 keeps a
    // limit already on a step from being pushed out by a whole further step through rounding.
    axis.lo = std::floor(lo / step + 1e-9) * step;
    axis.hi = std::ceil(hi / step - 1e-9) * step;
    axis.ticks = ticks_of(axis.lo, axis.hi, step);
    return axis;
}

// Decades on a log axis; with fewer than two inside, 2 and 5 times them too.
std::vector<double> log_ticks(double lo, double hi) {
    // Needs lo above 0, which frequency_axis sees to. From 0.001 to 1 the four decades suffice;
    // from 20 to 90 no decade lies inside, so the second pass gives 20 and 50.
    std::vector<double> ticks;
    const int first = static_cast<int>(std::floor(std::log10(lo)));
    const int last = static_cast<int>(std::ceil(std::log10(hi)));
    const auto inside = [&](double v) { return v >= lo * (1 - 1e-9) && v <= hi * (1 + 1e-9); };
    for (int k = first; k <= last; ++k)
        if (inside(std::pow(10.0, k))) ticks.push_back(std::pow(10.0, k));
    if (ticks.size() >= 2) return ticks;
    ticks.clear();
    for (int k = first; k <= last; ++k)
        for (const double m : {1.0, 2.0, 5.0})
            if (inside(m * std::pow(10.0, k))) ticks.push_back(m * std::pow(10.0, k));
    return ticks;
}

std::string tick_text(double v) { return analysis::short_text(v, 6); }

// What draw_frame settled: the plot area and both axes with their pixel ends. Curves must be
// placed through these axes, not the ones passed in, since equal scaling changes the ranges.
struct Frame {
    Box plot;
    Axis x;
    Axis y;
};

// The frame, the grid at the ticks and the tick labels, with room left for them: the y
// labels' width on the left, a row of x labels and the x axis's name below, the title
// above.
// equal_step > 0: both axes at one scale, centred on 0 and widened to fill the frame,
// their ticks that far apart (the z plane, where a circle must be round).
Frame draw_frame(Canvas& canvas, const vpc::Framebuffer& picture, Axis x, Axis y, const std::string& title,
                 const std::string& x_name, double equal_step = 0.0) {
    const int c = canvas.char_px();
    const std::string last_x = x.ticks.empty() ? std::string() : tick_text(x.ticks.back());
    Frame frame;
    Box& p = frame.plot;
    // Both rounds scale from the ranges as given; starting the second from the widened ones would
    // widen them again.
    const Axis given_x = x, given_y = y;
    // The labels' width sets the frame's left edge, and with equal scales the frame sets
    // the labels: a second round settles it.
    for (int round = 0; round < 2; ++round) {
        std::size_t widest = 1;
        for (const double t : y.ticks) widest = std::max(widest, tick_text(t).size());
        p.left = static_cast<int>(widest) * c + c;
        p.top = c * 2 + c / 2;
        // The right margin leaves room for half of the last x label, which is centred on its tick
        // and may stand at the very edge.
        p.right = picture.width_px - 1 - std::max(c * 2, canvas.text_width(last_x) / 2 + c / 2);
        p.bottom = picture.height_px - 1 - c * 3 - c / 2;
        // In a picture too small for the margins the plot still spans one pixel each way, so the
        // scale below stays above 0.
        p.right = std::max(p.right, p.left + 1);
        p.bottom = std::max(p.bottom, p.top + 1);
        if (equal_step <= 0.0) break;
        // The smaller of the two scales lets both ranges fit, and the other axis is widened to
        // match. For a plot 400 by 300 pixels and ranges of -1.2..1.2, that is 125 pixels a unit:
        // y keeps 1.2 and x reaches 1.6.
        const double per_unit = std::min((p.right - p.left) / (given_x.hi - given_x.lo),
                                         (p.bottom - p.top) / (given_y.hi - given_y.lo));
        x.hi = (p.right - p.left) / per_unit / 2;
        x.lo = -x.hi;
        y.hi = (p.bottom - p.top) / per_unit / 2;
        y.lo = -y.hi;
        x.ticks = ticks_of(x.lo, x.hi, equal_step);
        y.ticks = ticks_of(y.lo, y.hi, equal_step);
    }
    x.from_px = p.left;
    x.to_px = p.right;
    // The y axis starts at the bottom pixel row, so larger values go up although rows are numbered
    // downwards.
    y.from_px = p.bottom;
    y.to_px = p.top;

    const Box all{0, 0, picture.width_px - 1, picture.height_px - 1};
    // Far to the left of any label, so the first is not skipped, yet small enough in size that
    // adding c cannot overflow.
    int x_label_end = -1 << 30;
    for (const double t : x.ticks) {
        const double at = x.px(t);
        canvas.line(at, p.top, at, p.bottom, grid_colour, p);
        const std::string text = tick_text(t);
        const int left = static_cast<int>(std::lround(at)) - canvas.text_width(text) / 2;
        // Only the label is skipped; the grid line at this tick has been drawn already.
        if (left <= x_label_end + c) continue;  // a log axis's labels crowd together
        canvas.text(text, static_cast<int>(std::lround(at)), p.bottom + c / 2 + 1, label_colour,
                    Justify::centre);
        x_label_end = left + canvas.text_width(text);
    }
    int y_label_top = 1 << 30;
    for (const double t : y.ticks) {
        const double at = y.px(t);
        canvas.line(p.left, at, p.right, at, grid_colour, p);
        const int top = static_cast<int>(std::lround(at)) - c / 2;
        // Ticks rise, so labels climb the picture; one that would touch the label below it is left
        // out.
        if (top + c >= y_label_top) continue;
        canvas.text(tick_text(t), p.left - c / 2, top, label_colour, Justify::right);
        y_label_top = top;
    }
    // Drawn after the grid, so that the frame covers grid lines that fall on its edges.
    canvas.line(p.left, p.top, p.right, p.top, frame_colour, all);
    canvas.line(p.left, p.bottom, p.right, p.bottom, frame_colour, all);
    canvas.line(p.left, p.top, p.left, p.bottom, frame_colour, all);
    canvas.line(p.right, p.top, p.right, p.bottom, frame_colour, all);
    canvas.text(title, picture.width_px / 2, c / 2, title_colour, Justify::centre);
    canvas.text(x_name, (p.left + p.right) / 2, p.bottom + 2 * c + c / 4, label_colour, Justify::centre);
    frame.x = std::move(x);
    frame.y = std::move(y);
    return frame;
}

// Names in their curves' colours at the right of the title's row; where the title
// leaves no room there, at the plot's top right on a cleared patch, so a curve running
// under them does not cut them.
void legend(Canvas& canvas, const vpc::Framebuffer& picture, const std::string& title, const Box& plot,
            const std::vector<std::pair<std::string, std::uint8_t>>& names) {
    // Works out the whole row's width first, with two characters between names, and compares it
    // with where the centred title ends; that decides between the title's row and the plot's
    // corner.
    const int c = canvas.char_px();
    int width = 0;
    for (const auto& name : names) width += canvas.text_width(name.first) + (width > 0 ? 2 * c : 0);
    const int title_right = picture.width_px / 2 + canvas.text_width(title) / 2;
    const bool on_title_row = plot.right - width >= title_right + 2 * c;
    const int top = on_title_row ? c / 2 : plot.top + c / 2;
    int right = on_title_row ? plot.right : plot.right - c / 2;
    // Names are placed from the right edge leftwards, last one first, so they read in the order
    // given.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const int w = canvas.text_width(it->first);
        if (!on_title_row) canvas.fill({right - w - 2, top - 2, right + 1, top + c + 1}, background);
        canvas.text(it->first, right, top, it->second, Justify::right);
        right -= w + 2 * c;
    }
}

// Why a view has no curve: the filter has no value at all, or none the view can draw.
std::string why_none(const analysis::Report& report) {
    return report.summary.defined ? "no value to draw" : "B is all zero: H has no value";
}

void no_values(Canvas& canvas, const Box& plot, const std::string& why) {
    canvas.text(why, (plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2 - canvas.char_px() / 2,
                title_colour, Justify::centre);
}

// f_over_fN is a fraction of half the sample rate: 0.25 at 48000 Hz gives 6000. Without a sample
// rate the fraction itself is used, and frequency_axis and frequency_name make the same choice, so
// the three must change together.
double frequency_of(const analysis::Report& report, const analysis::GridPoint& point) {
    return report.options.fs_hz > 0 ? point.f_over_fN * report.options.fs_hz / 2 : point.f_over_fN;
}

Axis frequency_axis(const analysis::Report& report, int count) {
    const double scale = report.options.fs_hz > 0 ? report.options.fs_hz / 2 : 1.0;
    Axis axis;
    axis.log = report.options.log_frequency;
    if (axis.log) {
        axis.lo = report.grid.empty() ? 1e-3 * scale : frequency_of(report, report.grid.front());
        axis.hi = scale;
        // A log axis cannot start at 0 or at its own end, so a first grid point that does not fit
        // is replaced by a thousandth of the top.
        if (!(axis.lo > 0.0 && axis.lo < axis.hi)) axis.lo = axis.hi * 1e-3;
        axis.ticks = log_ticks(axis.lo, axis.hi);
    } else {
        axis.lo = 0.0;
        axis.hi = scale;
        axis.ticks = ticks_of(0.0, scale, nice_step(scale, count));
    }
    return axis;
}

std::string frequency_name(const analysis::Report& report) {
    return report.options.fs_hz > 0 ? "frequency (Hz)" : "f / fN";
}

// Allows nine characters' width for an x tick and four characters' height for a y tick, held to
// 2..10: at 640 pixels and c = 8 that is 8 x ticks.
int x_tick_count(int width_px, int c) { return std::clamp(width_px / (c * 9), 2, 10); }
int y_tick_count(int height_px, int c) { return std::clamp(height_px / (c * 4), 2, 10); }

// A curve over the frequency grid, broken where a value does not exist; a value at a
// pole or a zero goes off the frame's edge.
void frequency_curve(Canvas& canvas, const Frame& frame, const analysis::Report& report,
                     const std::function<double(const analysis::GridPoint&)>& value, std::uint8_t colour) {
    const double span = frame.y.hi - frame.y.lo;
    bool have_last = false;
    double last_x = 0.0, last_y = 0.0;
    for (const auto& point : report.grid) {
        double v = value(point);
        if (std::isnan(v)) {
            have_last = false;
            continue;
        }
        // An infinity becomes a finite point one full axis span outside the frame, because line
        // refuses infinite ends; the curve then runs to the frame's edge and is clipped there.
        if (std::isinf(v)) v = v > 0 ? frame.y.hi + span : frame.y.lo - span;
        const double x = frame.x.px(frequency_of(report, point));
        const double y = frame.y.px(v);
        // The first point after a gap is drawn as a dot, so a lone value between two missing ones
        // still shows.
        if (have_last)
            canvas.stroke(last_x, last_y, x, y, colour, frame.plot);
        else
            canvas.stroke(x, y, x, y, colour, frame.plot);
        have_last = true;
        last_x = x;
        last_y = y;
    }
}

// Starts inverted, lo above hi, so any() stays false until a finite value is added. Infinities and
// NaN are passed over, which keeps a pole from stretching the axis without limit.
struct Extent {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void add(double v) {
        if (!std::isfinite(v)) return;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    bool any() const { return lo <= hi; }
};

// Goes over the grid twice, once for the range and once for the curve, so value must give the same
// result for the same point. Without a finite value the frame is still drawn, over -1..1, with the
// reason in the middle.
void frequency_view(Canvas& canvas, const vpc::Framebuffer& picture, const analysis::Report& report,
                    const std::string& title, const std::function<double(const analysis::GridPoint&)>& value,
                    std::uint8_t colour, const std::string& name) {
    const int c = canvas.char_px();
    Extent extent;
    for (const auto& point : report.grid) extent.add(value(point));
    Axis y = extent.any() ? value_axis(extent.lo, extent.hi, y_tick_count(picture.height_px, c))
                          : value_axis(-1.0, 1.0, 2);
    const Frame frame = draw_frame(canvas, picture, frequency_axis(report, x_tick_count(picture.width_px, c)),
                                   std::move(y), title, frequency_name(report));
    if (!extent.any()) return no_values(canvas, frame.plot, why_none(report));
    frequency_curve(canvas, frame, report, value, colour);
    legend(canvas, picture, title, frame.plot, {{name, colour}});
}

constexpr const char* magnitude_title = "Magnitude (dB)";

void magnitude_view(Canvas& canvas, const vpc::Framebuffer& picture, const analysis::Report& report) {
    const int c = canvas.char_px();
    const auto db = [](const analysis::GridPoint& p) { return p.value.magnitude_db; };
    Extent extent;
    for (const auto& point : report.grid) extent.add(db(point));
    const double peak = report.summary.peak_gain_db;
    const bool has_level = report.summary.defined && std::isfinite(peak);
    // Adding the peak and the half-power level makes sure both lie within the axis, even when the
    // grid misses the peak or the curve hardly falls.
    if (has_level) {
        extent.add(peak);
        extent.add(peak - analysis::half_power_db);
        // The stop band of a sharp filter can lie hundreds of dB down at a zero; the
        // axis stops 200 dB below the peak.
        extent.lo = std::max(extent.lo, peak - 200.0);
    }
    Axis y = extent.any() ? value_axis(extent.lo, extent.hi, y_tick_count(picture.height_px, c))
                          : value_axis(-1.0, 1.0, 2);
    const Frame frame = draw_frame(canvas, picture, frequency_axis(report, x_tick_count(picture.width_px, c)),
                                   std::move(y), magnitude_title, frequency_name(report));
    if (!extent.any()) return no_values(canvas, frame.plot, why_none(report));
    if (has_level) {
        // The dashed level goes in before the curve, so that the curve stays unbroken where they
        // cross.
        const double row = std::round(frame.y.px(peak - analysis::half_power_db));
        canvas.line(frame.plot.left, row, frame.plot.right, row, half_power_colour, frame.plot, c / 2);
    }
    frequency_curve(canvas, frame, report, db, magnitude_colour);
    if (has_level)
        legend(canvas, picture, magnitude_title, frame.plot,
               {{"|H|", magnitude_colour}, {"-3 dB", half_power_colour}});
    else
        legend(canvas, picture, magnitude_title, frame.plot, {{"|H|", magnitude_colour}});
}

constexpr const char* pole_zero_title = "Poles and zeros";

void pole_zero_view(Canvas& canvas, const vpc::Framebuffer& picture, const analysis::Report& report) {
    const int c = canvas.char_px();
    const auto& roots = report.roots;
    // Starting at 1.2 keeps the unit circle in view with some margin when the roots lie near the
    // origin; a root farther out widens the view to 1.1 times its larger coordinate.
    double reach = 1.2;
    for (const auto* list : {&roots.zeros, &roots.poles})
        for (const auto& root : *list) {
            if (!std::isfinite(root.value.real()) || !std::isfinite(root.value.imag())) continue;
            reach = std::max({reach, 1.1 * std::fabs(root.value.real()), 1.1 * std::fabs(root.value.imag())});
        }
    // The step comes from the full width, 2 * reach, and the shorter side of the picture. With
    // reach 1.2, 480 pixels and c = 8, eight steps of 0.3 are asked for and 0.5 results.
    const double step =
        nice_step(2 * reach, std::clamp(std::min(picture.width_px, picture.height_px) / (c * 4), 2, 8));
    // The ticks are left empty here; draw_frame fills them in, since a step above 0 asks it for
    // equal scales.
    Axis x, y;
    x.lo = y.lo = -reach;
    x.hi = y.hi = reach;
    const Frame frame =
        draw_frame(canvas, picture, std::move(x), std::move(y), pole_zero_title, "real", step);
    const Box& p = frame.plot;
    const auto at = [&](std::complex<double> z) {
        return std::pair<double, double>{frame.x.px(z.real()), frame.y.px(z.imag())};
    };
    const double mid_x = frame.x.px(0.0), mid_y = frame.y.px(0.0);
    // One pixel inside the plot, so that the lines through the origin do not paint over the frame
    // already drawn.
    const Box inside{p.left + 1, p.top + 1, p.right - 1, p.bottom - 1};
    canvas.line(p.left, mid_y, p.right, mid_y, grid_colour, inside);
    canvas.line(mid_x, p.top, mid_x, p.bottom, grid_colour, inside);
    // Half a degree a segment; the equal scales of the axes make the result round.
    const int segments = 720;
    for (int i = 0; i < segments; ++i) {
        const auto a = at(std::polar(1.0, 2 * std::numbers::pi * i / segments));
        const auto b = at(std::polar(1.0, 2 * std::numbers::pi * (i + 1) / segments));
        canvas.stroke(a.first, a.second, b.first, b.second, circle_colour, p);
    }
    // Half a mark's size in pixels, so marks keep their size whatever the scale of the plane.
    const int mark = std::max(2, c / 2);
    const auto multiplicity = [&](const analysis::Root& root, std::pair<double, double> where,
                                  std::uint8_t colour) {
        // A repeated root gets one mark with its count at the upper right, since marks drawn on
        // the same spot could not be told apart.
        if (root.multiplicity > 1)
            canvas.text(std::to_string(root.multiplicity), static_cast<int>(where.first) + mark + 2,
                        static_cast<int>(where.second) - mark - c, colour);
    };
    for (const auto& zero : roots.zeros) {
        const auto where = at(zero.value);
        for (int i = 0; i < 64; ++i) {
            const double a0 = 2 * std::numbers::pi * i / 64, a1 = 2 * std::numbers::pi * (i + 1) / 64;
            canvas.stroke(where.first + mark * std::cos(a0), where.second + mark * std::sin(a0),
                          where.first + mark * std::cos(a1), where.second + mark * std::sin(a1), zero_colour,
                          p);
        }
        multiplicity(zero, where, zero_colour);
    }
    // Poles come after zeros, so where the two coincide the cross lies over the circle and both
    // can be seen.
    for (const auto& pole : roots.poles) {
        const auto where = at(pole.value);
        canvas.stroke(where.first - mark, where.second - mark, where.first + mark, where.second + mark,
                      pole_colour, p);
        canvas.stroke(where.first - mark, where.second + mark, where.first + mark, where.second - mark,
                      pole_colour, p);
        multiplicity(pole, where, pole_colour);
    }
    std::vector<std::pair<std::string, std::uint8_t>> names{{"o zeros", zero_colour},
                                                            {"x poles", pole_colour}};
    legend(canvas, picture, pole_zero_title, p, names);
    std::string note;
    // The parts are joined into one line, with a separator only if something stands before: one
    // zero and two poles give "1 zero at infinity, 2 poles at infinity".
    if (roots.numerator_zero) note = "A is all zero: no zeros";
    if (roots.denominator_zero) note += std::string(note.empty() ? "" : "; ") + "B is all zero: no poles";
    if (roots.zeros_at_infinity > 0)
        note += std::string(note.empty() ? "" : ", ") + std::to_string(roots.zeros_at_infinity) + " zero" +
                (roots.zeros_at_infinity > 1 ? "s" : "") + " at infinity";
    if (roots.poles_at_infinity > 0)
        note += std::string(note.empty() ? "" : ", ") + std::to_string(roots.poles_at_infinity) + " pole" +
                (roots.poles_at_infinity > 1 ? "s" : "") + " at infinity";
    if (!note.empty()) canvas.text(note, p.left + c / 2, p.bottom - c - c / 2, label_colour);
}

constexpr const char* impulse_title = "Impulse and step responses";

void impulse_step_view(Canvas& canvas, const vpc::Framebuffer& picture, const analysis::Report& report) {
    const int c = canvas.char_px();
    const auto& t = report.time;
    Extent extent;
    for (const double v : t.impulse) extent.add(v);
    for (const double v : t.step) extent.add(v);
    // Must be read before the 0 below is added, which would make any() true for a report without
    // values. The 0 keeps the baseline inside the axis and gives value_axis finite limits in the
    // empty case.
    const bool any = extent.any();
    extent.add(0.0);
    const int samples = static_cast<int>(t.impulse.size());
    Axis x;
    // Half a sample of room on both sides keeps the first and last stems off the frame. At least
    // two samples' width is used, so a single sample still has a proper axis.
    x.lo = -0.5;
    x.hi = std::max(samples, 2) - 0.5;
    x.ticks = ticks_of(0.0, x.hi, std::max(1.0, nice_step(x.hi, x_tick_count(picture.width_px, c))));
    const Frame frame = draw_frame(canvas, picture, std::move(x),
                                   value_axis(extent.lo, extent.hi, y_tick_count(picture.height_px, c)),
                                   impulse_title, "n (samples)");
    const Box& p = frame.plot;
    if (!any)
        return no_values(canvas, p,
                         report.summary.defined ? "b0 is 0: no y[n] to solve for" : why_none(report));
    const double zero_row = frame.y.px(0.0);
    canvas.line(p.left, zero_row, p.right, zero_row, frame_colour, p);
    // The step response is drawn as a staircase: a value is held until the next sample, then a
    // riser leads to the new value. A missing value leaves a gap. t.step is indexed by the
    // impulse's count, so it must hold at least as many values.
    for (int n = 0; n + 1 < samples; ++n) {
        const double a = t.step[n], b = t.step[n + 1];
        if (!std::isfinite(a)) continue;
        canvas.stroke(frame.x.px(n), frame.y.px(a), frame.x.px(n + 1), frame.y.px(a), step_colour, p);
        if (std::isfinite(b))
            canvas.stroke(frame.x.px(n + 1), frame.y.px(a), frame.x.px(n + 1), frame.y.px(b), step_colour, p);
    }
    // The loop stops one short of the last sample, which has no successor; its value is held for
    // the remaining half sample.
    if (samples > 0 && std::isfinite(t.step.back()))
        canvas.stroke(frame.x.px(samples - 1), frame.y.px(t.step.back()), frame.x.px(samples - 0.5),
                      frame.y.px(t.step.back()), step_colour, p);
    // Stems over the steps: an impulse response's sample is the step's rise there.
    const double dot = std::max(1.0, (frame.x.px(1) - frame.x.px(0)) / 4);
    for (int n = 0; n < samples; ++n) {
        const double v = t.impulse[n];
        if (!std::isfinite(v)) continue;
        const double x0 = frame.x.px(n), y0 = frame.y.px(v);
        canvas.stroke(x0, zero_row, x0, y0, impulse_colour, p);
        // The stem gets a 3 by 3 head only when samples are at least 8 pixels apart, a quarter of
        // the spacing being 2 or more; closer together, the heads would run into one another.
        if (dot >= 2)
            for (double dy = -1; dy <= 1; ++dy)
                canvas.line(x0 - 1, y0 + dy, x0 + 1, y0 + dy, impulse_colour, p);
    }
    legend(canvas, picture, impulse_title, p, {{"impulse", impulse_colour}, {"step", step_colour}});
}

}  // namespace

const char* view_name(View view) {
    switch (view) {
        case View::magnitude_db: return "magnitude (dB)";
        case View::phase: return "phase, unwrapped";
        case View::group_delay: return "group delay";
        case View::pole_zero: return "poles and zeros";
        case View::impulse_step: return "impulse and step";
    }
    // Reached only for a number outside the cases above; leaving out a default lets the compiler
    // warn when a new view has no name here.
    return "";
}

// Width, height and text size are raised to at least 1, so there is a pixel to draw on and no
// division by a zero character size. A view value outside the cases gives a blank picture.
ViewPicture view_picture(const analysis::Report& report, View view, int width_px, int height_px,
                         int text_size) {
    ViewPicture out;
    out.picture.width_px = std::max(width_px, 1);
    out.picture.height_px = std::max(height_px, 1);
    // The cast comes before the multiplication so that a large picture's pixel count is not worked
    // out in int.
    out.picture.pixels.assign(static_cast<std::size_t>(out.picture.width_px) * out.picture.height_px,
                              background);
    Canvas canvas(out, std::max(text_size, 1));
    switch (view) {
        case View::magnitude_db: magnitude_view(canvas, out.picture, report); break;
        case View::phase:
            frequency_view(
                canvas, out.picture, report, "Phase, unwrapped (radians)",
                [](const analysis::GridPoint& p) { return p.phase_unwrapped; }, phase_colour, "arg H");
            break;
        case View::group_delay:
            frequency_view(
                canvas, out.picture, report, "Group delay (samples)",
                [](const analysis::GridPoint& p) { return p.value.group_delay; }, delay_colour, "delay");
            break;
        case View::pole_zero: pole_zero_view(canvas, out.picture, report); break;
        case View::impulse_step: impulse_step_view(canvas, out.picture, report); break;
    }
    return out;
}

}  // namespace pictures
