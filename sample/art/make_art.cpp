// make_art OUTDIR: draws every picture of the sample game as a PNG into OUTDIR.
// Deterministic: fixed shapes and a fixed pseudo-random sequence, no clock, no outside files
// beyond the system fonts (DejaVu Sans and IPAGothic). The build converts the PNGs to ERI.
// The sheet layouts here and the rectangles in sample/game/Sprite must agree; each sheet says
// where its pieces are.
#include <cairo.h>
#include <sys/stat.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds each picture in memory with cairo and writes it out under outDir. Sheet functions open a
// transparent Canvas, call motif functions such as ship, orb and enemy at fixed pixel positions,
// and save the result under a name; nothing is passed from one sheet to the next. Two globals
// steer them all: outDir gives the folder and english picks the wording. Main runs the set once in
// Japanese, switches both globals and repeats the sheets with words, then sets them back before
// the icons, backgrounds and digit strips, so the order of calls in main matters.
std::string outDir;
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};
// Splits a 0xRRGGBB number into cairo's 0 to 1 channels: 0x66ccff gives 102/255, 204/255 and
// 255/255, that is 0.4, 0.8 and 1.0. Opacity is never part of the number; the drawing functions
// take it separately.
Rgb hex(std::uint32_t v) { return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0}; }

// Small deterministic generator for star fields and debris.
struct Lcg {
  std::uint32_t s;
  explicit Lcg(std::uint32_t seed) : s(seed) {}
  // Unsigned arithmetic wraps at 32 bits, and that wrap is the generator's modulus. The new state
  // is also the value returned, so one seed fixes the whole sequence, and an extra call anywhere
  // shifts each later draw from the same object.
  std::uint32_t next() { return s = s * 1664525u + 1013904223u; }
  // Drops the low 8 bits, the least random ones in a generator of this kind, and divides the other
  // 24 by 2^24, so the result is at least 0 and below 1. From state 0 the next value is
  // 1013904223, which shifts to 3960563 and gives about 0.236.
  double unit() { return (next() >> 8) / 16777216.0; }
  double range(double a, double b) { return a + (b - a) * unit(); }
};

// The pictures with words are drawn twice: in Japanese for the game, then in English into OUTDIR/en
// for the English folder (Lang/en) that shadows them.
bool english = false;
// Reads the flag at the moment of the call. An array filled through T must therefore not be
// static, or it would keep the Japanese words it got in the first pass when the English pass comes
// round.
const char* T(const char* ja, const char* en) { return english ? en : ja; }

// Owns a cairo surface and the context that draws on it, and releases both when it goes out of
// scope. Pass it by reference or through cr: a copy would hold the same two pointers and release
// them a second time.
struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  int w, h;
  Canvas(int width, int height) : w(width), h(height) {
    // A new ARGB32 image starts fully transparent, so whatever a sheet leaves undrawn stays
    // see-through in the PNG. Sheets rely on this for the gaps between pieces and for cells left
    // empty on purpose.
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  // Writes the canvas as outDir/name.png, replacing a file of that name. A failed write ends the
  // program with status 1, so a missing folder or a full disk stops the run at the first picture
  // it affects instead of leaving a partial set that looks complete.
  void save(const std::string& name) {
    cairo_surface_flush(surface);
    std::string path = outDir + "/" + name + ".png";
    if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
};

// Replaces the context's current source, gradient or colour, and leaves the path alone. Since
// glow, orb and vgrad leave their own gradient as the source, a caller has to set its colour again
// after any of them.
void rgba(cairo_t* c, Rgb k, double a = 1.0) { cairo_set_source_rgba(c, k.r, k.g, k.b, a); }

// A soft disc of light: opaque-ish centre fading to nothing at radius r.
void glow(cairo_t* c, double x, double y, double r, Rgb k, double a = 1.0) {
  // Both circles share a centre, so opacity depends on distance alone. It falls quickly at first
  // and then slowly: with a = 0.9 it is 0.9 in the middle, 0.405 at 35% of the radius and 0 at the
  // rim, which leaves no visible edge.
  cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
  cairo_pattern_add_color_stop_rgba(p, 0, k.r, k.g, k.b, a);
  cairo_pattern_add_color_stop_rgba(p, 0.35, k.r, k.g, k.b, a * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1, k.r, k.g, k.b, 0);
  cairo_set_source(c, p);
  // The arc joins whatever path is already open and the fill then clears it, so this must not be
  // called while a caller is halfway through building a shape. The same goes for orb.
  cairo_arc(c, x, y, r, 0, 2 * kPi);
  cairo_fill(c);
  cairo_pattern_destroy(p);
}

// A sphere lit from the upper left.
void orb(cairo_t* c, double x, double y, double r, Rgb k) {
  // The small inner circle sits up and to the left and makes the highlight. Its far side is about
  // 0.6 r from the centre, still inside the outer circle, so the gradient covers the whole disc;
  // moving the highlight outside the rim would leave part of it unpainted.
  cairo_pattern_t* p = cairo_pattern_create_radial(x - r * 0.35, y - r * 0.35, r * 0.1, x, y, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.25, k.r, k.g, k.b, 1);
  // The rim keeps the hue at 30% brightness, which gives the shading without a second colour to
  // choose.
  cairo_pattern_add_color_stop_rgba(p, 1, k.r * 0.3, k.g * 0.3, k.b * 0.3, 1);
  cairo_set_source(c, p);
  cairo_arc(c, x, y, r, 0, 2 * kPi);
  cairo_fill(c);
  cairo_pattern_destroy(p);
}

void roundRect(cairo_t* c, double x, double y, double w, double h, double r) {
  // Only builds the path; the caller fills or strokes it, or does both with a preserving call. The
  // new sub-path stops cairo from drawing a line from an earlier point to the first corner. The
  // four arcs need no explicit sides because cairo links each arc to the previous one with a
  // straight line. The radius must not exceed half the shorter side, or the corners overlap.
  cairo_new_sub_path(c);
  cairo_arc(c, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(c, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(c, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(c, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(c);
}

void vgrad(cairo_t* c, double x, double y, double w, double h, Rgb top, Rgb bottom, double a = 1.0) {
  // The gradient line has the same x at both ends, so the colour changes only with height, and it
  // spans exactly y to y + h. Passing one colour twice gives a flat translucent panel, as title
  // does behind its menu area.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a);
  cairo_set_source(c, p);
  cairo_rectangle(c, x, y, w, h);
  cairo_fill(c);
  cairo_pattern_destroy(p);
}

enum Align { kLeft, kCentre, kRight };

// Text with an optional dark outline and a coloured glow, placed by its baseline.
void text(cairo_t* c, const std::string& s, double x, double y, double size, Rgb fill, Align align = kLeft,
          bool japanese = false, double glowA = 0.0, Rgb glowK = {0, 0, 0}, double outline = 0.0, bool bold = true) {
  cairo_select_font_face(c, japanese ? "IPAGothic" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         bold && !japanese ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(c, size);
  cairo_text_extents_t e;
  cairo_text_extents(c, s.c_str(), &e);
  // Left-aligned text is shifted by its bearing so that the ink itself begins at x. The other two
  // alignments use the advance width, which includes the side spacing, so right-aligned ink may
  // stop slightly short of x.
  double px = x - e.x_bearing;
  if (align == kCentre) px = x - e.x_advance / 2;
  if (align == kRight) px = x - e.x_advance;
  cairo_new_path(c);
  cairo_move_to(c, px, y);
  cairo_text_path(c, s.c_str());
  if (glowA > 0) {
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    // Six strokes of the same outline, widest first, each with a sixth of the requested opacity.
    // Near the letters all six overlap, further out fewer do, and this makes the fade. For size 20
    // the widths run from 7.2 down to 1.2 pixels, so the glow reaches 3.6 pixels beyond the edge;
    // with glowA 0.6 the overlap builds up to about 0.47. Preserving the path lets the outline and
    // fill reuse it.
    for (int i = 6; i >= 1; --i) {
      rgba(c, glowK, glowA / 6.0);
      cairo_set_line_width(c, size * 0.06 * i);
      cairo_stroke_preserve(c);
    }
  }
  if (outline > 0) {
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(c, 0.02, 0.03, 0.08, 0.95);
    // The stroke is centred on the letter's edge and the fill then covers its inner half, so an
    // outline of 3 shows as 1.5 pixels around the glyph. Filling first would make the letters
    // thinner.
    cairo_set_line_width(c, outline);
    cairo_stroke_preserve(c);
  }
  rgba(c, fill);
  cairo_fill(c);
}

// Text filled with a vertical gradient, for titles.
void gradientText(cairo_t* c, const std::string& s, double x, double y, double size, Rgb top, Rgb bottom, Rgb glowK,
                  bool japanese = false) {
  // This first pass supplies the glow, the dark outline and a flat fill. The final fill in text
  // uses up the path, so the same letters are laid out again below and painted over with the
  // gradient. Both passes centre on half the advance width, and that keeps them exactly on top of
  // each other.
  text(c, s, x, y, size, top, kCentre, japanese, 0.8, glowK, size * 0.12);
  cairo_select_font_face(c, japanese ? "IPAGothic" : "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         japanese ? CAIRO_FONT_WEIGHT_NORMAL : CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(c, size);
  cairo_text_extents_t e;
  cairo_text_extents(c, s.c_str(), &e);
  cairo_new_path(c);
  cairo_move_to(c, x - e.x_advance / 2, y);
  cairo_text_path(c, s.c_str());
  // Runs from 0.8 of the font size above the baseline down to the baseline, roughly the height of
  // a capital. Parts below the baseline take the bottom colour, because a cairo gradient extends
  // its end colours by default.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y - size * 0.8, 0, y);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(c, p);
  cairo_fill(c);
  cairo_pattern_destroy(p);
}

// ---- motifs ------------------------------------------------------------------------------------

// The player's craft, a pendulum bob with a nozzle, pointing right (+x), centred at (x, y).
// variant: 0 flying, 1 walking, 2 standing, 3 stunned; frame 0/1 animates.
void ship(cairo_t* c, double x, double y, double s, int variant, int frame) {
  // All coordinates below are relative to the craft's centre at scale 1, so position and size are
  // set once here. Line widths scale too. The matching restore also puts back the line width and
  // cap that the drawing changes, though not any path left open.
  cairo_save(c);
  cairo_translate(c, x, y);
  cairo_scale(c, s, s);
  // exhaust behind (left)
  if (variant == 0) glow(c, -16 - frame * 3, 0, 10 + frame * 3, hex(0x66ccff), 0.9);
  if (variant != 0) {  // legs
    // Walking swings the feet 4 units in opposite directions: in frame 1 the upper foot is at x
    // -10 and the lower at -18, and in frame 0 they trade places. Standing and stunned keep both
    // at -14, so their two frames come out identical; the frame matters only to the exhaust and
    // the walk.
    double k = variant == 1 ? (frame ? 4 : -4) : 0;
    cairo_set_line_width(c, 2.5);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    rgba(c, hex(0x9aa7c0));
    cairo_move_to(c, -4, -8);
    cairo_line_to(c, -14 + k, -17);
    cairo_move_to(c, -4, 8);
    cairo_line_to(c, -14 - k, 17);
    cairo_stroke(c);
  }
  // fins
  cairo_move_to(c, -6, -6);
  cairo_line_to(c, -17, -15);
  cairo_line_to(c, -12, -4);
  cairo_close_path(c);
  cairo_move_to(c, -6, 6);
  cairo_line_to(c, -17, 15);
  cairo_line_to(c, -12, 4);
  cairo_close_path(c);
  rgba(c, variant == 3 ? hex(0xc04050) : hex(0x2b6fd6));
  cairo_fill(c);
  // nozzle (front, pointing right)
  cairo_move_to(c, 4, -5);
  cairo_line_to(c, 20, -3);
  cairo_line_to(c, 20, 3);
  cairo_line_to(c, 4, 5);
  cairo_close_path(c);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, -5, 0, 5);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.9, 0.95, 1.0);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.4, 0.55);
  cairo_set_source(c, p);
  cairo_fill(c);
  cairo_pattern_destroy(p);
  glow(c, 21, 0, 5, hex(0xaaf0ff), 0.9);
  // body: the bob
  orb(c, -2, 0, 10.5, variant == 3 ? hex(0xff5060) : hex(0x3fa8ff));
  // cockpit ring
  cairo_set_line_width(c, 1.6);
  rgba(c, hex(0xe8f6ff), 0.8);
  cairo_arc(c, -2, 0, 6.5, -0.9, 0.9);
  cairo_stroke(c);
  cairo_restore(c);
}

// Explosion frame t in 0..1 at (x, y) with radius r.
void explosion(cairo_t* c, double x, double y, double r, double t, Rgb hot, std::uint32_t seed) {
  // The generator restarts from the same seed in each frame, so a burst keeps its blobs in the
  // same directions and proportions while it grows. Seeding by frame would make the debris jump
  // about during the animation.
  Lcg g(seed);
  double a = 1.0 - t;
  // The square root makes the burst grow fast and then slow down: 0.35 r at t = 0, already 0.675 r
  // at t = 0.25, and the full r at t = 1. t must not be negative.
  double rr = r * (0.35 + 0.65 * std::sqrt(t));
  // The added 0.1 keeps a faint haze in the last frame, when a has dropped to 0 and the core,
  // blobs, ring and sparks have all vanished.
  glow(c, x, y, rr, hot, 0.9 * a + 0.1);
  glow(c, x, y, rr * 0.55, hex(0xfff6d0), a);
  for (int i = 0; i < 7; ++i) {
    double ang = g.range(0, 2 * kPi);
    double d = rr * g.range(0.2, 0.75);
    glow(c, x + std::cos(ang) * d, y + std::sin(ang) * d, rr * g.range(0.25, 0.45), hot, 0.7 * a);
  }
  // shock ring
  cairo_set_line_width(c, std::max(1.0, 3.0 * a));
  rgba(c, hex(0xffffff), 0.6 * a);
  cairo_arc(c, x, y, rr * 0.95, 0, 2 * kPi);
  cairo_stroke(c);
  // sparks
  Lcg g2(seed * 7 + 3);
  cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 10; ++i) {
    double ang = g2.range(0, 2 * kPi);
    // Sparks start at half the burst's radius and overtake it: at t = 1 they would begin at 1.1
    // times rr, by which time they are fully transparent. Their length is tied to r, not rr, so it
    // stays the same through the animation.
    double d0 = rr * (0.5 + 0.6 * t), d1 = d0 + r * 0.18;
    cairo_set_line_width(c, 1.5);
    rgba(c, hex(0xffe9a0), a);
    cairo_move_to(c, x + std::cos(ang) * d0, y + std::sin(ang) * d0);
    cairo_line_to(c, x + std::cos(ang) * d1, y + std::sin(ang) * d1);
    cairo_stroke(c);
  }
}

// Enemy of kind k (0..6), frame f, centred at (x, y), about 44 pixels wide.
void enemy(cairo_t* c, int k, int f, double x, double y) {
  // Each kind is drawn around the origin and differs between its two frames by a small turn, sway
  // or change of glow. A kind outside 0 to 5 falls into the default case and gets the spiked
  // weight.
  cairo_save(c);
  cairo_translate(c, x, y);
  switch (k) {
    case 0: {  // drifter: a jellyfish-like pod
      glow(c, 0, 2, 22, hex(0xff4fa0), 0.35);
      cairo_set_line_width(c, 2);
      cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
      rgba(c, hex(0xff8fc8), 0.9);
      for (int i = -2; i <= 2; ++i) {
        // Each strand is a curve with fixed ends whose two inner control points lean opposite
        // ways. The frame flips both leans, so the strand ripples while its root and tip stay put.
        cairo_move_to(c, i * 5, 6);
        cairo_curve_to(c, i * 5 + (f ? 4 : -4), 12, i * 5 + (f ? -4 : 4), 16, i * 5, 21);
      }
      cairo_stroke(c);
      cairo_arc(c, 0, 2, 15, kPi, 2 * kPi);
      cairo_line_to(c, 15, 6);
      cairo_line_to(c, -15, 6);
      cairo_close_path(c);
      cairo_pattern_t* p = cairo_pattern_create_linear(0, -13, 0, 6);
      cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.75, 0.9);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.1, 0.45);
      cairo_set_source(c, p);
      cairo_fill(c);
      cairo_pattern_destroy(p);
      orb(c, 0, -2, 4.5, hex(f ? 0xffff60 : 0xffd040));
      break;
    }
    case 1: {  // turret: armoured dome with a barrel ring
      cairo_rectangle(c, -18, 6, 36, 12);
      rgba(c, hex(0x4a5568));
      cairo_fill(c);
      orb(c, 0, 4, 15, hex(0x9aa5b8));
      for (int i = 0; i < 6; ++i) {
        // Six barrels stand 60 degrees apart and frame 1 turns them by 30, exactly half the
        // spacing. Alternating the two frames therefore looks like steady rotation; a turn of 60
        // would show no change at all.
        double a = i * kPi / 3 + (f ? kPi / 6 : 0);
        cairo_set_line_width(c, 4);
        rgba(c, hex(0x2d3748));
        cairo_move_to(c, std::cos(a) * 10, 4 + std::sin(a) * 10);
        cairo_line_to(c, std::cos(a) * 20, 4 + std::sin(a) * 20);
        cairo_stroke(c);
      }
      glow(c, 0, 4, 8, hex(0xff5030), 0.95);
      break;
    }
    case 2: {  // floater: balloon mine with fins
      glow(c, 0, 0, 24, hex(0x60ff90), 0.25);
      orb(c, 0, 0, 14, hex(0x3fd070));
      cairo_set_line_width(c, 2);
      rgba(c, hex(0x104020));
      for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4 + f * 0.3;
        cairo_move_to(c, std::cos(a) * 14, std::sin(a) * 14);
        cairo_line_to(c, std::cos(a) * 20, std::sin(a) * 20);
      }
      cairo_stroke(c);
      glow(c, 0, 0, 5, hex(0xffffff), f ? 1.0 : 0.6);
      break;
    }
    case 3: {  // diver: a hawk-like dart (faces right)
      glow(c, -12, 0, 12, hex(0xffa030), f ? 0.9 : 0.5);
      cairo_move_to(c, 20, 0);
      cairo_line_to(c, -10, -16);
      cairo_line_to(c, -4, 0);
      cairo_line_to(c, -10, 16);
      cairo_close_path(c);
      cairo_pattern_t* p = cairo_pattern_create_linear(-10, -16, -10, 16);
      cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.8, 0.3);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.7, 0.25, 0.05);
      cairo_set_source(c, p);
      cairo_fill(c);
      cairo_pattern_destroy(p);
      orb(c, 4, 0, 4, hex(0xff3030));
      break;
    }
    case 4: {  // spinner: a star wheel
      glow(c, 0, 0, 24, hex(0xb070ff), 0.35);
      cairo_move_to(c, 0, 0);
      for (int i = 0; i <= 10; ++i) {
        // Eleven steps of 36 degrees alternate between radius 20 for the points and 8 for the
        // notches, giving five points; the last step lands on the first again. Frame 1 adds 18
        // degrees, half a step.
        double a = i * kPi / 5 + (f ? kPi / 10 : 0);
        double r = (i % 2) ? 8 : 20;
        cairo_line_to(c, std::cos(a) * r, std::sin(a) * r);
      }
      cairo_close_path(c);
      rgba(c, hex(0x8a4dff));
      cairo_fill_preserve(c);
      cairo_set_line_width(c, 1.5);
      rgba(c, hex(0xe0c8ff));
      cairo_stroke(c);
      orb(c, 0, 0, 6, hex(0xe0a0ff));
      break;
    }
    case 5: {  // shield: a heavy plate with an eye
      roundRect(c, -21, -13, 42, 26, 8);
      cairo_pattern_t* p = cairo_pattern_create_linear(0, -13, 0, 13);
      cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.85, 0.5);
      cairo_pattern_add_color_stop_rgb(p, 1, 0.5, 0.35, 0.1);
      cairo_set_source(c, p);
      cairo_fill(c);
      cairo_pattern_destroy(p);
      cairo_arc(c, 0, 0, 8, 0, 2 * kPi);
      rgba(c, hex(0x201008));
      cairo_fill(c);
      glow(c, f ? 3 : -3, 0, 6, hex(0x40e0ff), 1.0);
      break;
    }
    default: {  // chaser: the spiked pendulum weight that rises from below
      glow(c, 0, 0, 24, hex(0xff2020), f ? 0.6 : 0.35);
      cairo_move_to(c, 0, -22);
      for (int i = 0; i < 16; ++i) {
        // Starts straight up and goes round in steps of 22.5 degrees, with eight spikes at radius
        // 22 and the notches between them at 13. The initial move to (0, -22) is the same point as
        // step 0.
        double a = -kPi / 2 + i * kPi / 8;
        double r = (i % 2) ? 13 : 22;
        cairo_line_to(c, std::cos(a) * r, std::sin(a) * r);
      }
      cairo_close_path(c);
      rgba(c, hex(0x3a0a10));
      cairo_fill(c);
      orb(c, 0, 0, 11, hex(0xd02030));
      glow(c, 0, 0, 5, hex(0xffe060), 1.0);
      break;
    }
  }
  cairo_restore(c);
}

// Item icon k (1..10) centred at (x, y) within 32x32.
void item(cairo_t* c, int k, double x, double y) {
  static const std::uint32_t colours[] = {0xffd040, 0xff4060, 0xff4060, 0xff7080, 0xffa0b0, 0xffb020,
                                          0xff6040, 0x40c0ff, 0x60ff80, 0xc080ff, 0xffe060};
  // The remainder keeps the lookup inside the 11 colours for any k that is not negative. The shape
  // is chosen by k itself, and a value outside 1 to 9 gets the crystal.
  Rgb col = hex(colours[k % 11]);
  glow(c, x, y, 16, col, 0.5);
  if (k >= 1 && k <= 4) {  // energy capsules: a heart in a bubble, size by strength
    // Kinds 1 and 2 are drawn at full size, 3 at 0.85 and 4 at 0.7, which makes the bubble's
    // radius 12, 12, 10.2 and 8.4. Since 1 and 2 have the same size and colour, the plus sign
    // added below is what tells them apart.
    double s = k <= 2 ? 1.0 : (k == 3 ? 0.85 : 0.7);
    orb(c, x, y, 12 * s, hex(0xffe0e8));
    cairo_save(c);
    cairo_translate(c, x, y + 1);
    cairo_scale(c, s, s);
    cairo_move_to(c, 0, 6);
    cairo_curve_to(c, -10, -2, -6, -10, 0, -4);
    cairo_curve_to(c, 6, -10, 10, -2, 0, 6);
    rgba(c, col);
    cairo_fill(c);
    cairo_restore(c);
    if (k == 1) text(c, "+", x + 9, y - 5, 11, hex(0xffffff), kCentre, false, 0.6, col, 2.5);
  } else if (k == 5) {  // power: a "P" gem
    cairo_move_to(c, x, y - 13);
    cairo_line_to(c, x + 12, y);
    cairo_line_to(c, x, y + 13);
    cairo_line_to(c, x - 12, y);
    cairo_close_path(c);
    rgba(c, col);
    cairo_fill(c);
    text(c, "P", x, y + 6, 15, hex(0xffffff), kCentre, false, 0, {0, 0, 0}, 2.5);
  } else if (k >= 6 && k <= 9) {  // sub-weapon stock: lettered chips A-D
    roundRect(c, x - 12, y - 11, 24, 22, 5);
    rgba(c, col);
    cairo_fill(c);
    // Turns the kind into its letter: 6 gives A, and 9 gives D. The colours at 6 to 9 do not all
    // match the lettered chips of the other sheets, so change each place on its own.
    std::string s(1, static_cast<char>('A' + k - 6));
    text(c, s, x, y + 6, 15, hex(0xffffff), kCentre, false, 0, {0, 0, 0}, 2.5);
  } else {  // score crystal
    cairo_move_to(c, x, y - 14);
    cairo_line_to(c, x + 9, y - 3);
    cairo_line_to(c, x, y + 14);
    cairo_line_to(c, x - 9, y - 3);
    cairo_close_path(c);
    cairo_pattern_t* p = cairo_pattern_create_linear(x - 9, y - 14, x + 9, y + 14);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 0.8);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.9, 0.6, 0.05);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  }
}

// Scrolling background: vertical gradient with three layers of silhouettes and lights.
void background(const std::string& name, int w, int h, Rgb top, Rgb bottom, Rgb far, Rgb near, Rgb light,
                std::uint32_t seed, bool cavern) {
  Canvas cv(w, h);
  cairo_t* c = cv.cr;
  // Painted over the whole canvas first, which makes the picture opaque; the motes, haze and
  // silhouettes that follow are blended onto it in that order.
  vgrad(c, 0, 0, w, h, top, bottom);
  Lcg g(seed);
  for (int i = 0; i < 220; ++i) {  // stars / motes
    double x = g.range(0, w), y = g.range(0, h), r = g.range(0.4, 1.6);
    rgba(c, light, g.range(0.2, 0.8));
    cairo_arc(c, x, y, r, 0, 2 * kPi);
    cairo_fill(c);
  }
  for (int i = 0; i < 6; ++i) glow(c, g.range(0, w), g.range(0, h), g.range(60, 140), light, 0.08);
  // far layer: tall shapes on both sides
  for (int layer = 0; layer < 2; ++layer) {
    // Layer 0 is the far one: wider shapes at 0.55 opacity. Layer 1 comes second, narrower and at
    // 0.9, so it covers part of the far layer near the edges and leaves the rest visible further
    // in, which gives the depth.
    Rgb k = layer == 0 ? far : near;
    double alpha = layer == 0 ? 0.55 : 0.9;
    for (int side = 0; side < 2; ++side) {
      double y = 0;
      // Stacks segments of 60 to 160 pixels down one side until the bottom is passed. The last one
      // usually runs over the edge, and the canvas cuts it off, so the top and bottom rows of the
      // picture are not made to match.
      while (y < h) {
        double seg = g.range(60, 160);
        double depth = layer == 0 ? g.range(40, 110) : g.range(20, 70);
        double x0 = side == 0 ? 0 : w - depth;
        if (cavern) {
          cairo_move_to(c, side == 0 ? 0 : w, y);
          // A bulge that starts and ends on the wall. The curve does not reach its control points:
          // with these factors it extends to about 0.69 of depth, so a depth of 100 sticks out
          // some 69 pixels. The right side mirrors the same sums from w.
          cairo_curve_to(c, side == 0 ? depth * 1.2 : w - depth * 1.2, y + seg * 0.3,
                         side == 0 ? depth * 0.6 : w - depth * 0.6, y + seg * 0.7, side == 0 ? 0 : w, y + seg);
          cairo_close_path(c);
          rgba(c, k, alpha);
          cairo_fill(c);
        } else {
          // Six rows are left free below each block so that stacked blocks read as separate ones.
          // The window loops stop early enough for a 5 by 6 window to stay inside the block.
          cairo_rectangle(c, x0, y, depth, seg - 6);
          rgba(c, k, alpha);
          cairo_fill(c);
          // windows
          for (double wy = y + 8; wy < y + seg - 14; wy += 14)
            for (double wx = x0 + 6; wx < x0 + depth - 8; wx += 12)
              if (g.unit() < 0.35) {
                rgba(c, light, layer == 0 ? 0.25 : 0.55);
                cairo_rectangle(c, wx, wy, 5, 6);
                cairo_fill(c);
              }
        }
        y += seg;
      }
    }
  }
  // (No chain of rings down the middle: it ran under every bullet of the play field.)
  cv.save(name);
}

// A 48x48 map chip at (x, y); style picks the look.
void chip(cairo_t* c, int style, double x, double y) {
  static const std::uint32_t base[] = {0x000000, 0x4d6a8f, 0x6d87a8, 0x8a6d3b, 0x557088, 0x3f5f7f, 0x40607a,
                                       0x3a8a9a, 0x7a5040, 0x8a6050, 0xb04020, 0x506070, 0x405060, 0x406080,
                                       0x705080, 0x507040};
  Rgb k = hex(base[style % 16]);
  cairo_rectangle(c, x, y, 48, 48);
  cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x + 48, y + 48);
  // The tile runs from 1.5 times the base colour at the upper left to half of it at the lower
  // right. The cap at 1 is reached by bright channels, such as 0xb0 in style 10, where 0.69 times
  // 1.5 would be 1.04.
  cairo_pattern_add_color_stop_rgb(p, 0, std::min(1.0, k.r * 1.5), std::min(1.0, k.g * 1.5), std::min(1.0, k.b * 1.5));
  cairo_pattern_add_color_stop_rgb(p, 1, k.r * 0.5, k.g * 0.5, k.b * 0.5);
  cairo_set_source(c, p);
  cairo_fill(c);
  cairo_pattern_destroy(p);
  // The light and dark edges are 2 pixels wide and centred 1 pixel inside the tile, so they cover
  // its outermost two pixels and do not spill onto the neighbouring tile in the sheet.
  cairo_set_line_width(c, 2);
  cairo_set_source_rgba(c, 1, 1, 1, 0.35);
  cairo_move_to(c, x + 1, y + 47);
  cairo_line_to(c, x + 1, y + 1);
  cairo_line_to(c, x + 47, y + 1);
  cairo_stroke(c);
  cairo_set_source_rgba(c, 0, 0, 0, 0.45);
  cairo_move_to(c, x + 47, y + 1);
  cairo_line_to(c, x + 47, y + 47);
  cairo_line_to(c, x + 1, y + 47);
  cairo_stroke(c);
  switch (style) {
    case 1:  // rivets
    case 5:
      // The remainder picks the column and the quotient the row, so i from 0 to 3 gives offsets
      // (9, 9), (39, 9), (9, 39) and (39, 39).
      for (int i = 0; i < 4; ++i) orb(c, x + (i % 2 ? 39 : 9), y + (i / 2 ? 39 : 9), 3, hex(0xc0d0e0));
      break;
    case 2:  // floor plate with hazard stripes on top
      // Six slanted bars, each 8 pixels wide overall, cover the full 48. The last one ends at
      // offset 48, so the pattern carries on without a break when such tiles stand side by side.
      for (int i = 0; i < 6; ++i) {
        cairo_move_to(c, x + i * 8, y + 10);
        cairo_line_to(c, x + i * 8 + 4, y + 2);
        cairo_line_to(c, x + i * 8 + 8, y + 2);
        cairo_line_to(c, x + i * 8 + 4, y + 10);
        cairo_close_path(c);
      }
      rgba(c, hex(0xf0c030), 0.85);
      cairo_fill(c);
      break;
    case 3:  // girder cross
      cairo_set_line_width(c, 5);
      rgba(c, hex(0x3a2a10), 0.7);
      cairo_move_to(c, x + 4, y + 4);
      cairo_line_to(c, x + 44, y + 44);
      cairo_move_to(c, x + 44, y + 4);
      cairo_line_to(c, x + 4, y + 44);
      cairo_stroke(c);
      break;
    case 4:  // pipe
      vgrad(c, x + 14, y, 20, 48, hex(0x9ab), hex(0x345), 1.0);
      break;
    case 6:  // lamp block
      glow(c, x + 24, y + 24, 16, hex(0x60e0ff), 0.9);
      break;
    case 7:  // crystal
      cairo_move_to(c, x + 24, y + 4);
      cairo_line_to(c, x + 40, y + 24);
      cairo_line_to(c, x + 24, y + 44);
      cairo_line_to(c, x + 8, y + 24);
      cairo_close_path(c);
      rgba(c, hex(0xa0f0ff), 0.6);
      cairo_fill(c);
      break;
    case 8:  // rock
    case 9: {
      // Seeding by style gives styles 8 and 9 different pits, and makes a style's pits the same
      // wherever it is drawn.
      Lcg g(static_cast<std::uint32_t>(style * 91));
      for (int i = 0; i < 6; ++i) {
        rgba(c, hex(0x201008), 0.35);
        cairo_arc(c, x + g.range(6, 42), y + g.range(6, 42), g.range(3, 7), 0, 2 * kPi);
        cairo_fill(c);
      }
      if (style == 9) vgrad(c, x, y, 48, 8, hex(0xb0e070), hex(0x507030), 1.0);
      break;
    }
    case 10:  // magma vein
      glow(c, x + 24, y + 30, 18, hex(0xffa020), 0.9);
      break;
    case 11:  // arena floor
    case 12:
      cairo_set_line_width(c, 2);
      rgba(c, hex(0x80f0ff), 0.6);
      // Styles 11 and 12 differ in where the bright line goes, 6 pixels from the top or 6 from the
      // bottom.
      cairo_move_to(c, x + 2, y + (style == 11 ? 6 : 42));
      cairo_line_to(c, x + 46, y + (style == 11 ? 6 : 42));
      cairo_stroke(c);
      break;
    default:
      break;
  }
}

// Digits 0-9 and "/" (and extra glyphs) into cells of w x h, one per cell from x = 0.
void digitStrip(const std::string& name, int w, int h, int cells, const std::string& glyphs, Rgb top, Rgb bottom,
                double size) {
  Canvas cv(w * cells, h);
  cairo_t* c = cv.cr;
  // Stops at the shorter of the glyph list and the cell count. Spare cells stay transparent and
  // surplus glyphs are dropped, so a strip's width is always w times cells. Each character is one
  // byte here, which limits glyphs to ASCII.
  for (std::size_t i = 0; i < glyphs.size() && static_cast<int>(i) < cells; ++i) {
    std::string s(1, glyphs[i]);
    double cx = w * static_cast<double>(i) + w / 2.0;
    cairo_select_font_face(c, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(c, size);
    cairo_text_extents_t e;
    cairo_text_extents(c, s.c_str(), &e);
    // Finds the baseline that centres the glyph's own ink in the cell. With h = 14, ink 9 high and
    // a bearing of -9, the base is 7 + 4.5 - 0 = 11.5 and the ink fills 2.5 to 11.5. It is worked
    // out per glyph, so a full stop or comma also ends up at mid-height.
    double base = h / 2.0 + e.height / 2.0 - (e.height + e.y_bearing);
    cairo_new_path(c);
    cairo_move_to(c, cx - e.x_advance / 2, base);
    cairo_text_path(c, s.c_str());
    cairo_set_source_rgba(c, 0, 0, 0.05, 0.9);
    // The outline grows with the font but is kept at 1.5 or more so that it survives at small
    // sizes: 8.5 would give 1.19 and is raised, while 27 gives 3.78.
    cairo_set_line_width(c, std::max(1.5, size * 0.14));
    cairo_stroke_preserve(c);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(c, p);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  }
  cv.save(name);
}

// A banner word centred in a cell.
void banner(cairo_t* c, const std::string& s, double x, double y, double w, double h, double size, Rgb top, Rgb bottom,
            Rgb glowK, bool japanese = false) {
  (void)w;
  // The baseline goes 0.36 of the font size below the middle, about half the height of a capital,
  // so capitals look centred: size 80 in a 96-row cell puts it at 48 + 28.8 = 76.8. Nothing
  // shrinks or clips the word, so the size has to be chosen to keep it within its cell.
  gradientText(c, s, x + w / 2, y + h / 2 + size * 0.36, size, top, bottom, glowK, japanese);
}

void panelFrame(cairo_t* c, double x, double y, double w, double h, Rgb edge, double alpha = 0.86) {
  // The body is inset by 2 and its border is 2 wide, so the border covers 1 to 3 pixels from the
  // edge and stays within the rectangle asked for. The fill keeps the path so that the border
  // follows exactly the same shape; the second, fainter line is a separate path 6 pixels in.
  roundRect(c, x + 2, y + 2, w - 4, h - 4, 10);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(p, 0, 0.06, 0.10, 0.22, alpha);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.02, 0.03, 0.09, alpha);
  cairo_set_source(c, p);
  cairo_fill_preserve(c);
  cairo_pattern_destroy(p);
  cairo_set_line_width(c, 2);
  rgba(c, edge, 0.9);
  cairo_stroke(c);
  roundRect(c, x + 6, y + 6, w - 12, h - 12, 7);
  cairo_set_line_width(c, 1);
  rgba(c, edge, 0.35);
  cairo_stroke(c);
}

// ---- sheets ------------------------------------------------------------------------------------

// chara: player frames (8 x 48x48 at y 0), shots (y 48), bomb blast (4 x 96x96 at y 64).
void sheetChara() {
  Canvas cv(512, 256);
  cairo_t* c = cv.cr;
  // Frames lie in pairs by variant, at column 2v + f. Walking frame 1, for example, is column 3
  // and covers x 144 to 191.
  for (int v = 0; v < 4; ++v)
    for (int f = 0; f < 2; ++f) ship(c, 48 * (2 * v + f) + 24, 24, 1.0, v, f);
  // main shot levels 0-3: 32x16 at x 32k
  static const std::uint32_t shotCol[] = {0x60d0ff, 0x60ffd0, 0xa0ff60, 0xffe060};
  for (int k = 0; k < 4; ++k) {
    double x = 32 * k + 16, y = 56;
    glow(c, x, y, 9 + k, hex(shotCol[k]), 0.8);
    cairo_save(c);
    cairo_translate(c, x, y);
    // Flattens the ball into a bolt that gets thicker with its level: half-heights of 4.2, 4.8,
    // 5.4 and 6 pixels from a radius of 12. The translate comes first, so the squash acts around
    // the shot's centre and does not move it.
    cairo_scale(c, 1.0, 0.35 + 0.05 * k);
    orb(c, 0, 0, 12, hex(shotCol[k]));
    cairo_restore(c);
  }
  // missile 2 frames at x 128, 160
  for (int f = 0; f < 2; ++f) {
    double x = 128 + 32 * f + 16, y = 56;
    glow(c, x - 10, y, 6 + 2 * f, hex(0xffa040), 0.9);
    roundRect(c, x - 8, y - 3, 18, 6, 3);
    rgba(c, hex(0xe0e8f0));
    cairo_fill(c);
    cairo_move_to(c, x + 10, y - 3);
    cairo_line_to(c, x + 15, y);
    cairo_line_to(c, x + 10, y + 3);
    rgba(c, hex(0xff4040));
    cairo_fill(c);
  }
  // spread pellet 2 frames at x 192, 208
  for (int f = 0; f < 2; ++f) {
    glow(c, 192 + 16 * f + 8, 56, 8, hex(0x80ff80), 0.9);
    orb(c, 192 + 16 * f + 8, 56, 3.5 + f, hex(0xc0ffc0));
  }
  // laser 2 frames 64x16 at x 224, 288
  for (int f = 0; f < 2; ++f) {
    double x = 224 + 64 * f;
    // Opacity is 0 at rows 48 and 64 and full in the middle, so the beam has soft edges above and
    // below and none along its length. Frame 1 trims a row at the top and bottom, which makes the
    // beam pulse.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 48, 0, 64);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.3, 0.9, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 0.85, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.3, 0.9, 0);
    cairo_set_source(c, p);
    cairo_rectangle(c, x, 50 + f, 64, 12 - 2 * f);
    cairo_fill(c);
    cairo_pattern_destroy(p);
  }
  // bomb blast 4 frames at y 64
  for (int f = 0; f < 4; ++f) {
    // t runs from 0.25 to 1, so the ring's radius is 21.5, 29, 36.5 and 44 while its line thins
    // from 6 to 3. The last ring ends 45.5 pixels from the centre, inside the 48 available.
    double x = 96 * f + 48, y = 112, t = (f + 1) / 4.0;
    glow(c, x, y, 46, hex(0xff80ff), 0.5 * (1.2 - t));
    cairo_set_line_width(c, 6 - f);
    rgba(c, hex(0xffd0ff), 0.95 - 0.15 * f);
    cairo_arc(c, x, y, 14 + 30 * t, 0, 2 * kPi);
    cairo_stroke(c);
    glow(c, x, y, 20, hex(0xffffff), 0.8 - 0.15 * f);
  }
  cv.save("chara");
}

// enemies: kinds 0-4 at y 0 (2 frames each, 48x48), kinds 5-6 at y 48.
void sheetEnemies() {
  Canvas cv(512, 96);
  for (int k = 0; k < 7; ++k)
    for (int f = 0; f < 2; ++f) {
      // Kinds 5 and 6 start the second row again from column 0. Kind 3 frame 1 is column 7 in the
      // top row, and kind 6 frame 1 is column 3 in the second.
      int i = (k < 5 ? k : k - 5) * 2 + f;
      enemy(cv.cr, k, f, 48 * i + 24, (k < 5 ? 0 : 48) + 24);
    }
  cv.save("enemies");
}

// items: 32x32 icons, index k at ((k % 8) * 32, (k / 8) * 32), k 0..10; bullets at y 64.
void sheetItems() {
  Canvas cv(256, 96);
  cairo_t* c = cv.cr;
  // Cell 0 gets the same crystal as index 10, because item has no drawing of its own for 0. Nine
  // and ten wrap to the second row: index 9 is centred at (48, 48).
  for (int k = 0; k <= 10; ++k) item(c, k == 0 ? 10 : k, (k % 8) * 32 + 16, (k / 8) * 32 + 16);
  // Enemy bullets: a coloured halo, a light rim and a dark core, so that they read on the dark
  // shafts and on the pale sky of the fall alike.
  static const std::uint32_t bc[] = {0xff4040, 0x40a0ff, 0xffd040, 0xff60ff};
  static const std::uint32_t dark[] = {0x500008, 0x001a50, 0x4a3000, 0x480048};
  auto bullet = [&](double x, double y, double r, std::uint32_t halo, std::uint32_t core) {
    glow(c, x, y, r + 3, hex(halo), 0.85);
    cairo_arc(c, x, y, r, 0, 2 * kPi);
    rgba(c, hex(0xffffff));
    cairo_fill(c);
    cairo_arc(c, x, y, r * 0.62, 0, 2 * kPi);
    rgba(c, hex(core));
    cairo_fill(c);
    cairo_arc(c, x - r * 0.2, y - r * 0.2, r * 0.18, 0, 2 * kPi);
    rgba(c, hex(halo));
    cairo_fill(c);
  };
  for (int k = 0; k < 4; ++k) {
    double x = 16 * k + 8, y = 72;
    if (k == 3) {
      cairo_save(c);
      // Index 3 is drawn around the origin under a vertical squash, which turns all the parts of
      // the bullet into flat ellipses together. The other three are drawn directly at their place.
      cairo_translate(c, x, y);
      cairo_scale(c, 1.0, 0.45);
      bullet(0, 0, 6.5, bc[k], dark[k]);
      cairo_restore(c);
    } else {
      bullet(x, y, 5, bc[k], dark[k]);
    }
  }
  // The large bullet's halo reaches 14 pixels from (80, 80), covering rows 66 to 94 and columns 66
  // to 94, clear of the small bullets, which end at column 64.
  bullet(80, 80, 11, 0xff3080, 0x500020);
  cv.save("items");
}

// effects: see the sprite file for the rectangles.
void sheetEffects() {
  Canvas cv(512, 368);
  cairo_t* c = cv.cr;
  // Dividing by 7 makes the eight frames run from t = 0 to t = 1 with both ends included. The seed
  // is the same for all of them, as explosion needs for its debris to move smoothly.
  for (int f = 0; f < 8; ++f) explosion(c, 48 * f + 24, 24, 22, f / 7.0, hex(0xff9030), 11);
  for (int f = 0; f < 8; ++f) explosion(c, 64 * f + 32, 48 + 32, 30, f / 7.0, hex(0xff6020), 29);
  for (int f = 0; f < 8; ++f) {  // sparks 24x24 at y 112
    double x = 24 * f + 12, y = 124, t = f / 7.0;
    glow(c, x, y, 10 * (1 - t) + 2, hex(0xfff0a0), 1 - t);
    cairo_set_line_width(c, 1.5);
    rgba(c, hex(0xffffff), 1 - t);
    for (int i = 0; i < 4; ++i) {
      double a = i * kPi / 2 + t;
      cairo_move_to(c, x + std::cos(a) * 3, y + std::sin(a) * 3);
      cairo_line_to(c, x + std::cos(a) * (5 + 6 * t), y + std::sin(a) * (5 + 6 * t));
    }
    cairo_stroke(c);
  }
  for (int f = 0; f < 4; ++f) {  // launch ring 64x32 at x 256 + 64f, y 112
    double x = 256 + 64 * f + 32, y = 128;
    cairo_save(c);
    cairo_translate(c, x, y);
    // The ring is stroked while the squash is still in force, so the line is squashed too: about 5
    // pixels thick at the sides and 1.75 at the top and bottom, as a ring seen at an angle would
    // be. Restoring before the stroke would give an even line.
    cairo_scale(c, 1.0, 0.35);
    cairo_set_line_width(c, 5);
    rgba(c, hex(0x80e0ff), 0.9 - 0.2 * f);
    cairo_arc(c, 0, 0, 16 + 4 * f, 0, 2 * kPi);
    cairo_stroke(c);
    cairo_restore(c);
  }
  for (int f = 0; f < 5; ++f) explosion(c, 96 * f + 48, 144 + 48, 46, f / 4.0, hex(0x60a0ff), 77);
  for (int f = 0; f < 4; ++f) {  // charge: converging motes, 64x64 at y 240
    // The motes close in from radius 28 to 22, 16 and 10 and turn by 0.4 radians a frame, while
    // the light in the centre grows from 6 to 12.
    double x = 64 * f + 32, y = 272, r = 28 - 6 * f;
    for (int i = 0; i < 8; ++i) {
      double a = i * kPi / 4 + f * 0.4;
      glow(c, x + std::cos(a) * r, y + std::sin(a) * r, 5, hex(0xfff080), 0.9);
    }
    glow(c, x, y, 6 + 2 * f, hex(0xffffff), 0.7);
  }
  for (int f = 0; f < 4; ++f) {  // activation burst 64x64 at x 256 + 64f, y 240
    double x = 256 + 64 * f + 32, y = 272;
    glow(c, x, y, 30, hex(0xffe040), 0.9 - 0.2 * f);
    cairo_set_line_width(c, 3);
    rgba(c, hex(0xffffff), 0.9 - 0.2 * f);
    cairo_arc(c, x, y, 8 + 7 * f, 0, 2 * kPi);
    cairo_stroke(c);
  }
  // streams at y 304: light streak 16x64 at x 0, cloud 96x48 at x 16, debris 32x32 at x 112
  {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 304, 0, 368);
    // The streak is transparent at its top and brightest at its foot, row 368, so the bright end
    // leads when it moves down. It is 4 pixels wide in the middle of its 16-pixel cell.
    cairo_pattern_add_color_stop_rgba(p, 0, 0.6, 0.9, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.9, 1, 1, 0.9);
    cairo_set_source(c, p);
    cairo_rectangle(c, 6, 304, 4, 64);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    Lcg g(5);
    for (int i = 0; i < 7; ++i) glow(c, 16 + 48 + g.range(-30, 30), 328 + g.range(-8, 8), g.range(14, 22), hex(0xdde8ff), 0.35);
    cairo_move_to(c, 128, 306);
    cairo_line_to(c, 142, 316);
    cairo_line_to(c, 136, 334);
    cairo_line_to(c, 116, 330);
    cairo_line_to(c, 114, 312);
    cairo_close_path(c);
    rgba(c, hex(0x8a7060));
    cairo_fill_preserve(c);
    cairo_set_line_width(c, 1.5);
    rgba(c, hex(0xd0b090));
    cairo_stroke(c);
  }
  cv.save("effects");
}

// text banners and small figures (sizes in the sprite file).
void sheetText() {
  Canvas cv(512, 576);
  cairo_t* c = cv.cr;
  Rgb white = hex(0xffffff), sky = hex(0x80d0ff), gold = hex(0xffd040), orange = hex(0xff8020), red = hex(0xff4040);
  banner(c, "1", 0, 0, 96, 96, 80, white, sky, hex(0x2080ff));
  banner(c, "2", 96, 0, 96, 96, 80, white, sky, hex(0x2080ff));
  banner(c, "3", 192, 0, 96, 96, 80, white, sky, hex(0x2080ff));
  banner(c, "GO!", 288, 0, 192, 96, 72, hex(0xffffa0), orange, hex(0xff6000));
  banner(c, "READY", 0, 96, 256, 64, 46, white, sky, hex(0x2060ff));
  banner(c, "LEVEL UP!", 256, 96, 256, 64, 36, hex(0xffffc0), gold, hex(0xff9000));
  banner(c, "STAGE CLEAR", 0, 160, 512, 64, 52, hex(0xffffc0), gold, hex(0xff8000));
  banner(c, "GAME OVER", 0, 224, 512, 64, 54, hex(0xffd0d0), red, hex(0x800000));
  banner(c, "WARNING", 0, 288, 512, 64, 56, hex(0xffe0a0), red, hex(0xff2000));
  // Both languages are drawn into the same rectangle, so one set of sprite coordinates serves both
  // pictures. A longer translation has to fit by font size, not by moving the cell. The last
  // argument selects the Japanese font, which is used for the English words here as well.
  banner(c, T("STAGE 1  碧の縦坑", "STAGE 1  THE AZURE SHAFT"), 0, 352, 512, 48, 34, white, sky, hex(0x2080ff), true);
  banner(c, T("STAGE 2  紅晶の回廊", "STAGE 2  CRIMSON GALLERY"), 0, 400, 512, 48, 34, white, hex(0xffa0a0), hex(0xff4040), true);
  banner(c, T("FREEFALL  終わりなき落下", "FREEFALL  THE ENDLESS DROP"), 0, 448, 512, 32, 26, white, hex(0xc0b0ff), hex(0x6040ff), true);
  banner(c, "+1 CONTINUE", 0, 480, 256, 32, 24, hex(0xc0ffc0), hex(0x40ff60), hex(0x00a020));
  banner(c, "POWER UP", 256, 480, 128, 16, 13, white, gold, orange);
  banner(c, "SHOT LV UP", 384, 480, 128, 16, 13, white, gold, orange);
  banner(c, "SUB +1", 256, 496, 128, 16, 13, white, hex(0x80ffa0), hex(0x008020));
  banner(c, "SUB LV UP", 384, 496, 128, 16, 13, white, hex(0x80ffa0), hex(0x008020));
  banner(c, "DEMO PLAY", 0, 544, 256, 32, 24, white, sky, hex(0x2060ff));
  banner(c, T("STAGE 3  空への階段", "STAGE 3  SKY STAIRS"), 256, 544, 256, 32, 20, white, hex(0xd0b0ff),
         hex(0x8040ff), true);
  // score figures 14x18 at y 512, combo figures 12x16 at x 160, the mark at x 280
  for (int d = 0; d < 10; ++d) {
    std::string s(1, static_cast<char>('0' + d));
    text(c, s, 14 * d + 7, 512 + 15, 16, hex(0xfff0a0), kCentre, false, 0, {0, 0, 0}, 2.5);
    text(c, s, 160 + 12 * d + 6, 512 + 13, 14, hex(0xff90e0), kCentre, false, 0, {0, 0, 0}, 2.5);
  }
  text(c, "x", 280 + 8, 512 + 13, 15, hex(0xff90e0), kCentre, false, 0, {0, 0, 0}, 2.5);
  // indicator icons 32x32 at x 320 + 32k, y 512: blank, A-D
  static const std::uint32_t ic[] = {0, 0xffb020, 0x40c0ff, 0x60ff80, 0xc080ff};
  // Starts at 1 so that the first icon cell, x 320 to 351, stays transparent as the blank one.
  // Entry 0 of the colour table only keeps the index equal to the cell.
  for (int k = 1; k <= 4; ++k) {
    double x = 320 + 32 * k + 16, y = 528;
    roundRect(c, x - 12, y - 10, 24, 20, 5);
    rgba(c, hex(ic[k]), 0.85);
    cairo_fill(c);
    text(c, std::string(1, static_cast<char>('A' + k - 1)), x, y + 6, 14, white, kCentre, false, 0, {0, 0, 0}, 2);
  }
  cv.save("text");
}

void sheetChips() {
  Canvas cv(384, 96);
  // Sixteen cells in two rows of eight, with number 0 left transparent so that it can stand for no
  // tile. Number 10, for example, is drawn at (96, 48).
  for (int k = 0; k < 16; ++k)
    if (k > 0) chip(cv.cr, k, (k % 8) * 48, (k / 8) * 48);
  cv.save("chips");
}

// bosses: A 192x144 at (0,0),(192,0) calm and (0,144),(192,144) angry; B 160x128 at (0,288),(160,288);
// C 96x96 at (320,288),(416,288).
void bossA(cairo_t* c, double x, double y, int f, bool angry) {
  // The one colour used for the aura, the pipe tips and the eye, so the angry look is a change of
  // colour and not of shape. Both moods must keep the same outline if they are to swap in place.
  Rgb core = angry ? hex(0xff3040) : hex(0x40c0ff);
  glow(c, x, y, 80, core, 0.25 + 0.1 * f);
  // organ pipes
  for (int i = -4; i <= 4; ++i) {
    // Pipes are tallest in the middle and lose 9 pixels per step outwards: 70 at the centre, 34 at
    // the fourth on each side. Their gradient runs across each pipe's own width, dark to light to
    // dark, to make it look round.
    double h = 70 - std::abs(i) * 9;
    double px = x + i * 17;
    cairo_pattern_t* p = cairo_pattern_create_linear(px - 6, 0, px + 6, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.38, 0.5);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.85, 0.88, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.32, 0.42);
    cairo_set_source(c, p);
    roundRect(c, px - 6, y - h, 12, h + 10, 4);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    glow(c, px, y - h + 4, 5, core, 0.9);
  }
  // body
  cairo_save(c);
  cairo_translate(c, x, y + 20);
  cairo_scale(c, 1.0, 0.55);
  // A ball of radius 70 flattened to 38.5 high. It is drawn after the pipes so that it stands in
  // front of them.
  orb(c, 0, 0, 70, angry ? hex(0x803040) : hex(0x405a80));
  cairo_restore(c);
  // core eye
  orb(c, x, y + 20, 18, core);
  glow(c, x, y + 20, 26, core, 0.6 + 0.2 * f);
  // pendulum hanging below
  cairo_set_line_width(c, 3);
  rgba(c, hex(0xc0c8d8));
  // The weight hangs 10 pixels to one side or the other, so the two frames swing it. Rod and
  // weight both use this offset and stay joined.
  double sw = (f ? 10 : -10);
  cairo_move_to(c, x, y + 50);
  cairo_line_to(c, x + sw, y + 58);
  cairo_stroke(c);
  orb(c, x + sw, y + 62, 6, hex(0xffd060));
}

void sheetBoss() {
  Canvas cv(512, 416);  // B reaches down to row 416
  cairo_t* c = cv.cr;
  for (int f = 0; f < 2; ++f) {
    bossA(c, 192 * f + 96, 72, f, false);
    bossA(c, 192 * f + 96, 144 + 72, f, true);
  }
  for (int f = 0; f < 2; ++f) {  // B: a winged eye
    double x = 160 * f + 80, y = 288 + 64;
    glow(c, x, y, 62, hex(0xb060ff), 0.3);
    // Runs with s at -1 and then 1 and multiplies each horizontal offset by it, so one set of
    // numbers draws both wings as mirror images. Frame 1 lifts the upper edge and lowers the tip.
    for (int s = -1; s <= 1; s += 2) {
      cairo_move_to(c, x + s * 18, y);
      cairo_curve_to(c, x + s * 50, y - 40 - f * 8, x + s * 76, y - 20, x + s * 78, y + 10 + f * 6);
      cairo_curve_to(c, x + s * 50, y + 4, x + s * 40, y + 24, x + s * 18, y + 12);
      cairo_close_path(c);
      rgba(c, hex(0x6a3ab0), 0.95);
      cairo_fill_preserve(c);
      cairo_set_line_width(c, 2);
      rgba(c, hex(0xd0b0ff));
      cairo_stroke(c);
    }
    orb(c, x, y, 24, hex(0xe0d0ff));
    orb(c, x + (f ? 4 : -4), y, 10, hex(0x8020ff));
  }
  for (int f = 0; f < 2; ++f) {  // C: a spiked ring
    double x = 320 + 96 * f + 48, y = 288 + 48;
    glow(c, x, y, 46, hex(0xff9030), 0.35);
    cairo_move_to(c, x + 44, y);
    for (int i = 0; i <= 24; ++i) {
      // Steps of 15 degrees between radius 44 and 30 make twelve spikes. Frame 1 turns them by 7.5
      // degrees, a quarter of the spacing from one spike to the next.
      double a = i * kPi / 12 + f * kPi / 24;
      double r = (i % 2) ? 30 : 44;
      cairo_line_to(c, x + std::cos(a) * r, y + std::sin(a) * r);
    }
    cairo_close_path(c);
    rgba(c, hex(0x7a3a10));
    cairo_fill(c);
    orb(c, x, y, 24, hex(0xffa040));
    glow(c, x, y, 10, hex(0xffffff), 0.9);
  }
  cv.save("boss");
}

// menu: title entries 5 x 3 states of 200x28 at (200 s, 28 e); cursor 4 x 24x24 at (24k, 140);
// pause panel 230x140 at (0,168), pause selector 2 x 230x40 at (240,168),(240,208);
// continue panel 230x160 at (0,320), continue selector at (240,320),(240,360);
// key cursor 32x32 at (480,168).
void sheetMenu() {
  Canvas cv(640, 512);
  cairo_t* c = cv.cr;
  // May be static because the entries are the same in both languages; words that go through T must
  // be looked up afresh in each pass.
  static const char* entries[] = {"GAME START", "EXTRA", "KEY CONFIG", "HOW TO PLAY", "EXIT"};
  for (int e = 0; e < 5; ++e)
    for (int s = 0; s < 3; ++s) {
      double x = 200 * s, y = 28 * e;
      // The three states differ in colour and glow only: grey without a glow, white with a blue
      // glow, yellow with an orange one. The text sits at the same place in its cell, so switching
      // state does not make an entry shift.
      Rgb fill = s == 0 ? hex(0x8fa4c8) : (s == 1 ? hex(0xffffff) : hex(0xffe070));
      double g = s == 0 ? 0.0 : 0.7;
      text(c, entries[e], x + 100, y + 21, 19, fill, kCentre, false, g, s == 1 ? hex(0x2090ff) : hex(0xff8000), 3);
    }
  for (int f = 0; f < 4; ++f) {
    // The sine gives half-heights of 6, 8, 6 and 4 over the four frames, so the cursor swells and
    // shrinks, and frame 3 leads back into frame 0.
    double x = 24 * f + 12, y = 152, k = 6 + 2 * std::sin(f * kPi / 2);
    glow(c, x, y, 11, hex(0x40b0ff), 0.7);
    cairo_move_to(c, x, y - k);
    cairo_line_to(c, x + k * 0.6, y);
    cairo_line_to(c, x, y + k);
    cairo_line_to(c, x - k * 0.6, y);
    cairo_close_path(c);
    rgba(c, hex(0xffffff));
    cairo_fill(c);
  }
  // Draws a panel with two choices at the left and, apart from it, the frames that mark each
  // choice, at x 240. The frames are centred at 300 and 410, which less 240 is 60 and 170, the
  // centres of the two labels, so one offset fits both choices. Moving a label means moving its
  // frame as well.
  auto twoChoice = [&](double py, const char* title, const char* left, const char* right, double h) {
    panelFrame(c, 0, py, 230, h, hex(0x60b0ff));
    text(c, title, 115, py + 36, 22, hex(0xffffff), kCentre, false, 0.6, hex(0x2080ff), 3);
    text(c, left, 60, py + 92, 17, hex(0xc8d4ec), kCentre, true, 0, {0, 0, 0}, 0);
    text(c, right, 170, py + 92, 17, hex(0xc8d4ec), kCentre, true, 0, {0, 0, 0}, 0);
    for (int s = 0; s < 2; ++s) {
      double sy = py + 40 * s;
      double bx = 240 + (s == 0 ? 8 : 118);
      roundRect(c, bx, sy + 6, 104, 30, 8);
      rgba(c, hex(0x50c0ff), 0.35);
      cairo_fill_preserve(c);
      cairo_set_line_width(c, 2);
      rgba(c, hex(0xb0e8ff), 0.95);
      cairo_stroke(c);
    }
  };
  // The sides are not alike in the two panels: resuming is on the right when paused, but
  // continuing is on the left here below. The code that reads the choice has to agree with this
  // order.
  twoChoice(168, "PAUSE", T("タイトルへ", "TITLE"), T("つづける", "RESUME"), 140);
  twoChoice(320, "CONTINUE?", T("つづける", "YES"), T("あきらめる", "GIVE UP"), 160);
  text(c, T("のこり", "LEFT"), 80, 320 + 127, 16, hex(0xc8d4ec), kCentre, true, 0, {0, 0, 0}, 0);
  glow(c, 496, 184, 14, hex(0x40ff90), 0.6);
  cairo_move_to(c, 486, 174);
  cairo_line_to(c, 506, 184);
  cairo_line_to(c, 486, 194);
  cairo_close_path(c);
  rgba(c, hex(0xffffff));
  cairo_fill(c);
  cv.save("menu");
}

// event: message window frame 440x112 at (0,0); portraits 160x200 in a row at y 112: Shion at
// x 0, 160, 320 and Kanata at x 480, 640, 800, each calm, glad and alarmed (channels 0, 1, 2).
enum Mood { kCalm, kGlad, kAlarmed };

void portrait(cairo_t* c, double x, double y, Rgb hair, Rgb suit, Rgb eye, bool visor, Mood mood) {
  vgrad(c, x, y, 160, 200, hex(0x1a2440), hex(0x0a0f20), 0.9);
  glow(c, x + 80, y + 90, 80, mood == kAlarmed ? hex(0xff6040) : eye, 0.18);
  // shoulders
  cairo_move_to(c, x + 10, y + 200);
  cairo_curve_to(c, x + 20, y + 150, x + 140, y + 150, x + 150, y + 200);
  cairo_close_path(c);
  rgba(c, suit);
  cairo_fill(c);
  // neck and face
  cairo_rectangle(c, x + 68, y + 120, 24, 30);
  rgba(c, hex(0xe8c4aa));
  cairo_fill(c);
  cairo_save(c);
  cairo_translate(c, x + 80, y + 94);
  cairo_scale(c, 1.0, 1.2);
  cairo_arc(c, 0, 0, 35, 0, 2 * kPi);
  // The squash is undone before the fill. Cairo's path is not part of the saved state and its
  // points are already transformed, so the ellipse, 35 by 42, survives the restore. The eyes and
  // the alarmed mouth use the same step.
  cairo_restore(c);
  rgba(c, hex(0xf6dcc6));
  cairo_fill(c);
  // cheeks
  for (int sd = -1; sd <= 1; sd += 2) {
    cairo_arc(c, x + 80 + sd * 21, y + 112, 6, 0, 2 * kPi);
    rgba(c, hex(0xff9090), mood == kGlad ? 0.45 : 0.2);
    cairo_fill(c);
  }
  // eyes: white, iris, pupil and a highlight; closed arcs when glad
  for (int sd = -1; sd <= 1; sd += 2) {
    const double ex = x + 80 + sd * 14, ey = y + 98;
    if (mood == kGlad) {
      cairo_set_line_width(c, 2.5);
      rgba(c, hex(0x302020));
      cairo_arc(c, ex, ey + 3, 6, kPi * 1.1, kPi * 1.9);
      cairo_stroke(c);
    } else {
      // Sets how wide the eye opens by stretching a circle of radius 6.5: a calm eye keeps the
      // circle, and an alarmed one is 1.25 times as high, about 8.1 from the middle. The iris and
      // pupil do not change, so more white shows.
      const double open = mood == kAlarmed ? 7.5 : 6.0;
      cairo_save(c);
      cairo_translate(c, ex, ey);
      cairo_scale(c, 1.0, open / 6.0);
      cairo_arc(c, 0, 0, 6.5, 0, 2 * kPi);
      cairo_restore(c);
      rgba(c, hex(0xffffff));
      cairo_fill(c);
      cairo_arc(c, ex, ey + 0.5, 4.5, 0, 2 * kPi);
      rgba(c, eye);
      cairo_fill(c);
      cairo_arc(c, ex, ey + 0.5, 2.2, 0, 2 * kPi);
      rgba(c, hex(0x101018));
      cairo_fill(c);
      cairo_arc(c, ex - 1.6, ey - 1.6, 1.3, 0, 2 * kPi);
      rgba(c, hex(0xffffff));
      cairo_fill(c);
    }
    // brows: level, raised, or drawn together
    cairo_set_line_width(c, 2.5);
    rgba(c, hair);
    // Moves the end of the brow nearest the nose, and y grows downwards, so 4 pulls it down and -3
    // raises it. The outer end goes the other way by 0.3 of that: alarm lowers the inner end by 4
    // and lifts the outer by 1.2. Multiplying by sd mirrors this for the two eyes.
    const double inner = mood == kAlarmed ? 4 : (mood == kGlad ? -3 : 0);
    cairo_move_to(c, ex - sd * 7, ey - 11 + inner);
    cairo_line_to(c, ex + sd * 7, ey - 11 - inner * 0.3);
    cairo_stroke(c);
  }
  // nose and mouth
  cairo_set_line_width(c, 1.5);
  rgba(c, hex(0xc89880));
  cairo_move_to(c, x + 80, y + 106);
  cairo_line_to(c, x + 78, y + 112);
  cairo_stroke(c);
  rgba(c, hex(0x803040));
  if (mood == kGlad) {
    cairo_move_to(c, x + 70, y + 120);
    cairo_curve_to(c, x + 74, y + 130, x + 86, y + 130, x + 90, y + 120);
    cairo_close_path(c);
    cairo_fill(c);
  } else if (mood == kAlarmed) {
    cairo_save(c);
    cairo_translate(c, x + 80, y + 124);
    cairo_scale(c, 1.0, 1.4);
    cairo_arc(c, 0, 0, 4, 0, 2 * kPi);
    cairo_restore(c);
    cairo_fill(c);
  } else {
    cairo_set_line_width(c, 2);
    cairo_move_to(c, x + 73, y + 121);
    cairo_curve_to(c, x + 77, y + 125, x + 83, y + 125, x + 87, y + 121);
    cairo_stroke(c);
  }
  // hair: a fringe over the forehead and locks at the sides
  cairo_move_to(c, x + 42, y + 100);
  cairo_curve_to(c, x + 28, y + 28, x + 132, y + 28, x + 118, y + 100);
  cairo_curve_to(c, x + 112, y + 76, x + 104, y + 70, x + 96, y + 68);
  cairo_curve_to(c, x + 90, y + 80, x + 70, y + 80, x + 64, y + 68);
  cairo_curve_to(c, x + 54, y + 74, x + 46, y + 86, x + 42, y + 100);
  rgba(c, hair);
  cairo_fill(c);
  if (visor) {  // the pilot's visor pushed up onto the hair
    roundRect(c, x + 46, y + 56, 68, 12, 6);
    rgba(c, eye, 0.85);
    cairo_fill(c);
  } else {  // the navigator's headset
    cairo_set_line_width(c, 3);
    rgba(c, hex(0xc0d0e0));
    cairo_arc(c, x + 80, y + 94, 44, kPi * 1.05, kPi * 1.95);
    cairo_stroke(c);
    orb(c, x + 38, y + 100, 7, hex(0x70a0d0));
  }
  cairo_set_line_width(c, 2);
  rgba(c, hex(0x80c0ff), 0.8);
  cairo_rectangle(c, x + 1, y + 1, 158, 198);
  cairo_stroke(c);
}

void sheetEvent() {
  Canvas cv(960, 320);
  cairo_t* c = cv.cr;
  panelFrame(c, 0, 0, 440, 112, hex(0x70c0ff), 0.8);
  // The loop value is used directly as the mood, so the order of the Mood entries decides the
  // order of the portraits along the row. Adding a mood also needs a wider canvas, as the second
  // figure starts right after the third portrait of the first.
  for (int m = 0; m < 3; ++m) {
    portrait(c, 160 * m, 112, hex(0x30486a), hex(0x2d5da0), hex(0x2a70c0), false, static_cast<Mood>(m));
    portrait(c, 480 + 160 * m, 112, hex(0xd06060), hex(0x604080), hex(0x40ffd0), true, static_cast<Mood>(m));
  }
  cv.save("event");
}

void title() {
  // Background can only write a picture to disk, so the backdrop is saved as a temporary PNG in
  // outDir, read back onto this canvas and deleted at the end. Leaving out the deletion would
  // leave an extra picture among the ones to be converted.
  background("title_base", 640, 480, hex(0x050818), hex(0x1a3060), hex(0x1a2848), hex(0x0c1424), hex(0x80c0ff), 1234,
             false);
  cairo_surface_t* base = cairo_image_surface_create_from_png((outDir + "/title_base.png").c_str());
  Canvas cv(640, 480);
  cairo_t* c = cv.cr;
  cairo_set_source_surface(c, base, 0, 0);
  cairo_paint(c);
  // Released only after the paint. The context still holds its own reference as the current
  // source, and lets go of it when the next colour is set.
  cairo_surface_destroy(base);
  // the pendulum swinging behind the logo
  cairo_set_line_width(c, 3);
  rgba(c, hex(0xa0c8ff), 0.55);
  cairo_move_to(c, 320, 0);
  cairo_line_to(c, 400, 250);
  cairo_stroke(c);
  glow(c, 400, 255, 70, hex(0x40a0ff), 0.45);
  ship(c, 400, 255, 2.2, 0, 1);
  // Five glows trail up and to the left of the craft, each smaller and fainter: the first has
  // radius 17.5 and opacity 0.21, the last 7.5 and 0.05. A sixth would have an opacity of 0.01,
  // and a seventh a negative one.
  for (int i = 1; i <= 5; ++i) glow(c, 400 - i * 28, 255 - i * 9, 20 - i * 2.5, hex(0x60b0ff), 0.25 - i * 0.04);
  gradientText(c, "PENDULUM", 320, 150, 84, hex(0xffffff), hex(0x60b8ff), hex(0x1060ff));
  gradientText(c, "RISE", 320, 225, 64, hex(0xfff2b0), hex(0xffa020), hex(0xff6000));
  text(c, T("振り子は空へ", "A pendulum bound for the sky"), 320, 268, 22, hex(0xd8e8ff), kCentre, true, 0.6, hex(0x2060c0), 3);
  vgrad(c, 180, 330, 280, 126, hex(0x000000), hex(0x000000), 0.35);
  text(c, "SAMPLE GAME FOR PENDULUM ENGINE", 320, 473, 11, hex(0x8090b0), kCentre, false, 0, {0, 0, 0}, 0, false);
  cv.save("title");
  std::remove((outDir + "/title_base.png").c_str());
}

// The status panel: 160x480 panel and the gauge pieces at x >= 159 (see the stage display).
void panel() {
  Canvas cv(304, 480);
  cairo_t* c = cv.cr;
  vgrad(c, 0, 0, 160, 480, hex(0x16203a), hex(0x080c18));
  cairo_set_line_width(c, 2);
  rgba(c, hex(0x4080c0), 0.9);
  cairo_move_to(c, 1, 0);
  cairo_line_to(c, 1, 480);
  cairo_stroke(c);
  auto label = [&](const char* s, double y) {
    text(c, s, 10, y, 10, hex(0x80b0e0), kLeft, false, 0.4, hex(0x2060c0), 0, true);
    cairo_set_line_width(c, 1);
    rgba(c, hex(0x3060a0), 0.6);
    cairo_move_to(c, 10, y + 3);
    cairo_line_to(c, 150, y + 3);
    cairo_stroke(c);
  };
  // Draws the dark recess in which a gauge will lie. The recesses are up to 132 wide and the gauge
  // pieces 130, which leaves a margin of one pixel on each side.
  auto slot = [&](double x, double y, double w, double h) {
    roundRect(c, x, y, w, h, 2);
    rgba(c, hex(0x000000), 0.55);
    cairo_fill(c);
  };
  label("SCORE", 16);
  label("EXP", 48);
  slot(13, 65, 132, 5);
  label("COMBO", 88);
  slot(13, 114, 132, 6);
  label("LIFE", 138);
  slot(13, 161, 132, 17);
  label("POWER", 210);
  text(c, "LV", 84, 228, 9, hex(0x80b0e0));
  label("SUB", 240);
  slot(13, 281, 132, 15);
  label("DISTANCE", 318);
  text(c, "TOTAL", 12, 340, 9, hex(0x6080a0));
  text(c, "DONE", 12, 364, 9, hex(0x6080a0));
  text(c, "LEFT", 12, 388, 9, hex(0x6080a0));
  for (double y : {330.0, 354.0, 378.0}) {
    rgba(c, hex(0xc0d8ff));
    cairo_rectangle(c, 132, y + 8, 2, 2);
    cairo_fill(c);
  }
  label("TIME", 428);
  text(c, ":", 69, 452, 13, hex(0xc0d8ff), kLeft, false, 0, {0, 0, 0}, 0);
  text(c, ":", 102, 452, 13, hex(0xc0d8ff), kLeft, false, 0, {0, 0, 0}, 0);
  text(c, "PENDULUM RISE", 80, 474, 9, hex(0x405878), kCentre);
  // gauge pieces
  auto bar = [&](double y, double h, std::uint32_t a, std::uint32_t b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(160, 0, 290, 0);
    Rgb ka = hex(a), kb = hex(b);
    cairo_pattern_add_color_stop_rgb(p, 0, ka.r, ka.g, ka.b);
    cairo_pattern_add_color_stop_rgb(p, 1, kb.r, kb.g, kb.b);
    cairo_set_source(c, p);
    cairo_rectangle(c, 160, y, 130, h);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(c, 1, 1, 1, 0.35);
    cairo_rectangle(c, 160, y, 130, 1);
    cairo_fill(c);
  };
  bar(0, 4, 0x2060ff, 0x80e0ff);
  bar(4, 4, 0xff40a0, 0xffc0e0);
  bar(8, 15, 0x20c040, 0xb0ff60);
  bar(23, 13, 0xff9000, 0xffe060);
  static const std::uint32_t pip[] = {0xffb020, 0xff6020, 0xff2060};
  for (int g = 0; g < 3; ++g) orb(c, 272 + 10 * g + 5, 41.5, 4.5, hex(pip[g]));
  static const char* names[] = {"BOMB", "MISSILE", "SPREAD", "LASER"};
  static const std::uint32_t sc[] = {0xffb020, 0x40c0ff, 0x60ff80, 0xc080ff};
  // Four large plates lie 16 rows apart from row 52 and end at row 115, and the small ones follow
  // 12 rows apart from row 116. Changing either height would push one set into the other.
  for (int s = 0; s < 4; ++s) {
    roundRect(c, 160, 52 + 16 * s, 113, 15, 3);
    rgba(c, hex(sc[s]), 0.35);
    cairo_fill(c);
    text(c, std::string(1, static_cast<char>('A' + s)), 164, 52 + 16 * s + 12, 10, hex(0xffffff), kLeft, false, 0,
         {0, 0, 0}, 0);
    text(c, names[s], 244, 52 + 16 * s + 11, 7, hex(sc[s]), kRight, false, 0, {0, 0, 0}, 0);
    for (int g = 0; g < 3; ++g) orb(c, 272 + 10 * g + 5.5, 52 + 16 * s + 6, 4.5, hex(pip[g]));
    // The small plate's piece starts at column 159, the panel's last: that column keeps the panel's
    // colour, so it shows neither at the screen's right edge nor beside the plate.
    roundRect(c, 160, 116 + 12 * s, 34, 11, 2);
    rgba(c, hex(sc[s]), 0.4);
    cairo_fill(c);
    text(c, std::string(1, static_cast<char>('A' + s)), 162, 116 + 12 * s + 9, 8, hex(0xffffff));
    for (int g = 0; g < 3; ++g) {
      rgba(c, hex(pip[g]));
      cairo_rectangle(c, 194 + 2 * g, 116 + 12 * s, 2, 9);
      cairo_fill(c);
    }
  }
  cv.save("panel");
}

void tallyFrame() {
  Canvas cv(480, 480);
  cairo_t* c = cv.cr;
  // The whole play field: the stage's background is no longer drawn under the tally.
  vgrad(c, 0, 0, 480, 480, hex(0x0a1230), hex(0x1c1030));
  panelFrame(c, 14, 60, 452, 320, hex(0xffd040), 1.0);
  text(c, "RESULT", 240, 105, 28, hex(0xfff0b0), kCentre, false, 0.7, hex(0xff8000), 3);
  text(c, "TIME BONUS", 60, 153, 15, hex(0xc8d8f0));
  text(c, "ENERGY BONUS", 60, 198, 15, hex(0xc8d8f0));
  text(c, "DISTANCE BONUS", 60, 243, 15, hex(0xc8d8f0));
  cairo_set_line_width(c, 1);
  rgba(c, hex(0xffd040), 0.5);
  cairo_move_to(c, 60, 290);
  cairo_line_to(c, 420, 290);
  cairo_stroke(c);
  text(c, "SCORE", 60, 352, 18, hex(0xfff0b0));
  cv.save("tally");
}

void screens() {
  {  // loading
    Canvas cv(640, 480);
    cairo_t* c = cv.cr;
    vgrad(c, 0, 0, 640, 480, hex(0x02040c), hex(0x0a1430));
    // Eight dots get steadily brighter from left to right, 0.3 to 0.86, while the remainder makes
    // their sizes repeat as 6, 7 and 8.
    for (int i = 0; i < 8; ++i) glow(c, 420 + i * 22, 440, 6 + (i % 3), hex(0x60b0ff), 0.3 + 0.08 * i);
    text(c, "NOW LOADING", 600, 420, 22, hex(0xd0e4ff), kRight, false, 0.5, hex(0x2060ff), 3);
    cv.save("loading");
  }
  {  // ending
    Canvas cv(640, 480);
    cairo_t* c = cv.cr;
    vgrad(c, 0, 0, 640, 480, hex(0x0a1040), hex(0xff9a60));
    Lcg g(99);
    for (int i = 0; i < 120; ++i) {
      rgba(c, hex(0xffffff), g.range(0.2, 0.8));
      cairo_arc(c, g.range(0, 640), g.range(0, 220), g.range(0.5, 1.5), 0, 2 * kPi);
      cairo_fill(c);
    }
    glow(c, 320, 470, 260, hex(0xffd080), 0.6);
    // the craft rising into the dawn
    cairo_set_line_width(c, 2);
    for (int i = 0; i < 12; ++i) {
      // The trail rings rise from y 300 to 168 and go from 0.05 to 0.27 in opacity, so the trail
      // is strongest next to the craft at y 150.
      rgba(c, hex(0xffffff), 0.05 + i * 0.02);
      cairo_arc(c, 320, 300 - i * 12, 3, 0, 2 * kPi);
      cairo_stroke(c);
    }
    cairo_save(c);
    cairo_translate(c, 320, 150);
    // Ship always points right; a quarter turn to the left makes it point up. It is drawn at (0,
    // 0) because the translate has already set the place.
    cairo_rotate(c, -kPi / 2);
    ship(c, 0, 0, 1.8, 0, 1);
    cairo_restore(c);
    gradientText(c, "THE END", 320, 260, 60, hex(0xffffff), hex(0xffd080), hex(0xff6000));
    text(c, T("振り子は、ついに空へ届いた。", "At last, the pendulum reached the sky."), 320, 305, 20, hex(0xffffff), kCentre, true, 0.5, hex(0x603000), 3);
    text(c, "PENDULUM RISE — a sample game for the Pendulum engine", 320, 400, 13, hex(0x302010), kCentre, false);
    text(c, "art, sound and data made by the project, from scratch", 320, 420, 12, hex(0x402818), kCentre, false,
         0, {0, 0, 0}, 0, false);
    text(c, "PRESS Z", 320, 455, 14, hex(0xffffff), kCentre, false, 0.6, hex(0x803000), 2);
    cv.save("ending");
  }
  {  // key assignment
    Canvas cv(640, 480);
    cairo_t* c = cv.cr;
    vgrad(c, 0, 0, 640, 480, hex(0x081028), hex(0x14244a));
    panelFrame(c, 40, 30, 560, 440, hex(0x60b0ff), 0.7);
    text(c, "KEY CONFIG", 320, 88, 28, hex(0xffffff), kCentre, false, 0.6, hex(0x2080ff), 3);
    // Not static, because T has to be asked again in the English pass. The rows pair up by index
    // with the heights in ys, so a new row needs an entry in both and a higher loop limit.
    const char* rows[] = {T("ショット (ボタン)", "Shot (button)"), T("サブウェポン", "Sub-weapon"),
                          T("サブ切替 →", "Next sub-weapon"), T("サブ切替 ←", "Previous sub-weapon"),
                          T("ポーズ", "Pause"), T("初期設定に戻す", "Reset to defaults"),
                          T("保存して戻る", "Save and return")};
    static const int ys[] = {128, 168, 208, 248, 288, 368, 408};
    for (int i = 0; i < 7; ++i) {
      text(c, rows[i], 100, ys[i] + 18, 19, hex(0xd8e6ff), kLeft, true, 0, {0, 0, 0}, 0);
      // Only the first five rows are functions with a button to show; the last two, reset and
      // return, are plain commands and are set apart by a larger gap.
      if (i < 5) text(c, "BUTTON", 470, ys[i] + 17, 11, hex(0x80a0c8), kRight);
    }
    text(c, T("ジョイスティックのボタンを選んで決定、押したボタンを割り当て", "Choose a function, decide, then press the button to give it"), 320, 452, 13, hex(0x90a8d0), kCentre,
         true);
    cv.save("keyassign");
  }
  {  // interlude picture for the scene-file scene
    Canvas cv(640, 480);
    cairo_t* c = cv.cr;
    vgrad(c, 0, 0, 640, 480, hex(0x180810), hex(0x40182a));
    Lcg g(7);
    for (int i = 0; i < 30; ++i) glow(c, g.range(0, 640), g.range(0, 480), g.range(20, 60), hex(0xff6080), 0.08);
    // the tower cross-section: shaft 1 below, shaft 2 above
    cairo_set_line_width(c, 3);
    rgba(c, hex(0xffa0b0), 0.7);
    cairo_rectangle(c, 260, 40, 120, 400);
    cairo_stroke(c);
    vgrad(c, 262, 240, 116, 198, hex(0x1a4070), hex(0x0a2040), 0.9);
    vgrad(c, 262, 42, 116, 198, hex(0x702030), hex(0x401020), 0.9);
    text(c, "STAGE 1", 320, 350, 16, hex(0xa0d0ff), kCentre);
    text(c, "STAGE 2", 320, 150, 16, hex(0xffb0b0), kCentre);
    glow(c, 320, 245, 24, hex(0x80e0ff), 0.9);
    ship(c, 320, 245, 1.0, 0, 0);
    text(c, "INTERMISSION", 320, 30, 20, hex(0xffe0e8), kCentre, false, 0.6, hex(0xff4060), 3);
    cv.save("interlude");
  }
}

void bossPictures() {
  {  // bar and frame: bar rows 0-7, frame rows 8-28
    Canvas cv(400, 29);
    cairo_t* c = cv.cr;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 400, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.2, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 0.6, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 1, 1, 0.95, 0.3);
    cairo_set_source(c, p);
    cairo_rectangle(c, 0, 1, 400, 6);
    cairo_fill(c);
    cairo_pattern_destroy(p);
    cairo_set_line_width(c, 2);
    cairo_set_source_rgba(c, 1, 0.85, 0.6, 0.95);
    // The outline is 2 wide and centred on this rectangle, so it covers rows 8 to 16 and leaves
    // the bar's rows above untouched.
    cairo_rectangle(c, 1, 9, 398, 7);
    cairo_stroke(c);
    cairo_set_source_rgba(c, 0, 0, 0, 0.4);
    cairo_rectangle(c, 2, 17, 396, 10);
    cairo_fill(c);
    text(c, "TIME", 6, 26, 9, hex(0xffd8a0), kLeft, false, 0, {0, 0, 0}, 0);
    cv.save("bossbar");
  }
  // Rebuilt on each call so that the names follow the current language. The order fixes the file
  // names: the first is saved as bossname1.
  const char* names[] = {T("ORBITAL ORGAN  軌道オルガン", "ORBITAL ORGAN"), T("SERAPH EYE  熾天の眼", "SERAPH EYE"),
                         T("CORONA WHEEL  光冠の輪", "CORONA WHEEL")};
  for (int i = 0; i < 3; ++i) {
    Canvas cv(220, 16);
    text(cv.cr, names[i], 0, 13, 13, hex(0xffe0c0), kLeft, true, 0.5, hex(0xff4000), 2);
    cv.save("bossname" + std::to_string(i + 1));
  }
}

// lecture cards, 400x220 each.
void lecture() {
  struct Card {
    const char* title;
    const char* lines[3];
  };
  static const Card ja[] = {
      {"操作", {"←↑→↓ : 向きを変える", "Z : ショット   X : サブウェポン", "C / V : 切替    Esc : ポーズ"}},
      {"反動で飛ぶ", {"ショットを撃つと反動で反対へ進む", "下を向いて撃てば上へ昇る", "重力に負けないよう撃ち続けよう"}},
      {"ライフは燃料", {"ショット1発ごとにライフを少し使う", "ライフが尽きるとミス", "回復カプセルで取り戻そう"}},
      {"アイテム", {"ハート : ライフ回復", "P : ショット強化", "A～D : サブウェポン補給"}},
      {"サブウェポン", {"A ボム  B ミサイル", "C スプレッド  D レーザー", "ゲージを消費して撃つ"}},
      {"着地と歩行", {"足場に乗ると歩ける", "←→で歩いて位置を合わせる", "天井には頭をぶつける"}},
      {"コンボ", {"続けて敵を倒すと倍率アップ", "アイテムを取るとコンボが続く", "倍率はスコアに掛かる"}},
      {"ゴール", {"コースの頂上に着けばクリア", "ボーナスがスコアに加算される", "さあ、空へ昇ろう！"}},
  };
  static const Card en[] = {
      {"CONTROLS", {"Arrows : turn the craft", "Z : shot     X : sub-weapon", "C / V : switch    Esc : pause"}},
      {"RECOIL FLIGHT", {"Each shot pushes you the other way", "Face down and fire to climb", "Keep firing to beat gravity"}},
      {"LIFE IS FUEL", {"Every shot costs a little life", "Run out of life and you are down", "Energy capsules bring it back"}},
      {"ITEMS", {"Heart : life", "P : stronger shot", "A-D : sub-weapon supplies"}},
      {"SUB-WEAPONS", {"A bomb   B missile", "C spread   D laser", "Each use costs gauge"}},
      {"LEDGES", {"Land on a ledge to walk", "Left and right line you up", "Mind your head on ceilings"}},
      {"COMBOS", {"Kills in a row raise the rate", "Items keep a combo going", "The rate multiplies your score"}},
      {"THE GOAL", {"Reach the top of the course", "Bonuses are added to your score", "Now, up into the sky!"}},
  };
  // Both tables hold eight cards in the same order, because the loop below and the corner pictures
  // go by index and not by content. A card added to one language needs its partner in the other.
  const Card* cards = english ? en : ja;
  for (int i = 0; i < 8; ++i) {
    Canvas cv(400, 220);
    cairo_t* c = cv.cr;
    panelFrame(c, 0, 0, 400, 220, hex(0x60c0ff), 0.9);
    text(c, cards[i].title, 200, 42, 24, hex(0xffffff), kCentre, true, 0.6, hex(0x2080ff), 3);
    for (int l = 0; l < 3; ++l) text(c, cards[i].lines[l], 30, 98 + 40 * l, 17, hex(0xd8e6ff), kLeft, true);
    // a small picture in the corner of each card
    switch (i) {
      case 1:
        ship(c, 350, 60, 1.0, 0, 1);
        break;
      case 3:
        item(c, 1, 340, 30);
        item(c, 5, 372, 30);
        break;
      case 4:
        item(c, 6, 360, 30);
        break;
      case 7:
        glow(c, 360, 40, 20, hex(0xffe060), 0.8);
        break;
      default:
        ship(c, 360, 40, 0.8, 2, 0);
        break;
    }
    cv.save("lecture" + std::to_string(i + 1));
  }
}

// The window icon at 256 pixels ("icon"), and at the icon theme's smaller sizes ("icon-N").
void icon(int size, const std::string& name) {
  Canvas cv(size, size);
  cairo_t* c = cv.cr;
  // Everything below is laid out for 256 pixels and scaled to the size asked for, line widths
  // included. At size 16 the factor is 0.0625, so the 6-pixel rod becomes about 0.4 of a pixel and
  // shows only as a faint tint.
  cairo_scale(c, size / 256.0, size / 256.0);
  roundRect(c, 8, 8, 240, 240, 40);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 8, 0, 248);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.04, 0.07, 0.2);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.12, 0.3, 0.6);
  cairo_set_source(c, p);
  cairo_fill(c);
  cairo_pattern_destroy(p);
  cairo_set_line_width(c, 6);
  rgba(c, hex(0xc0d8ff), 0.8);
  cairo_move_to(c, 128, 20);
  cairo_line_to(c, 160, 150);
  cairo_stroke(c);
  glow(c, 160, 160, 70, hex(0x40a0ff), 0.6);
  cairo_save(c);
  cairo_translate(c, 160, 160);
  // A quarter turn left points the craft up, and the added 0.25 radians leans it about 14 degrees
  // to the right.
  cairo_rotate(c, -kPi / 2 + 0.25);
  ship(c, 0, 0, 3.2, 0, 1);
  cairo_restore(c);
  cv.save(name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_art OUTDIR\n");
    return 2;
  }
  // This folder must exist already, since only the "en" folder inside it is made here.
  outDir = argv[1];
  sheetChara();
  sheetEnemies();
  sheetItems();
  sheetEffects();
  sheetText();
  sheetChips();
  sheetBoss();
  sheetMenu();
  sheetEvent();
  title();
  panel();
  tallyFrame();
  screens();
  bossPictures();
  lecture();
  // The English pictures: only those whose words differ are used by the English folder.
  outDir += "/en";
  // The result is ignored because on a second run the folder is already there. If it could not be
  // made for another reason, the first save into it ends the program with status 1.
  mkdir(outDir.c_str(), 0755);
  english = true;
  sheetText();
  sheetMenu();
  title();
  screens();
  bossPictures();
  lecture();
  english = false;
  // Cuts off the three characters of "/en" added above, so the number must change along with that
  // text. Without this step the icons, backgrounds and digits would land in the English folder.
  outDir.resize(outDir.size() - 3);
  icon(256, "icon");
  for (int size : {16, 32, 48, 64, 128}) icon(size, "icon-" + std::to_string(size));
  background("bg_stage1", 480, 960, hex(0x050c24), hex(0x10386a), hex(0x16305a), hex(0x0a1a34), hex(0x80d0ff), 11, false);
  background("bg_stage2", 480, 960, hex(0x1a0410), hex(0x5a1a20), hex(0x4a1424), hex(0x240810), hex(0xff9070), 22, true);
  background("bg_boss", 480, 960, hex(0x0a0418), hex(0x2a1050), hex(0x241044), hex(0x120622), hex(0xc090ff), 33, false);
  background("bg_fall", 480, 480, hex(0x1c2c60), hex(0x8aa8e0), hex(0x5070b0), hex(0x30508a), hex(0xffffff), 44, true);
  digitStrip("digits_small", 12, 14, 12, "0123456789/:", hex(0xffffff), hex(0x9cc8ff), 12.5);
  digitStrip("digits_tally", 12, 14, 12, "0123456789/:", hex(0xfff6c0), hex(0xffb020), 12.5);
  digitStrip("digits_tiny", 6, 12, 13, "0123456789/.,", hex(0xe8f0ff), hex(0x90b0e0), 8.5);
  digitStrip("digits_large", 20, 30, 12, "0123456789/:", hex(0xffffff), hex(0xffc040), 27);
  digitStrip("digits_key", 16, 18, 10, "0123456789", hex(0xffffff), hex(0x80ffb0), 16);
  {
    // Cairo draws opaque black here, while blank is saved untouched and so is fully transparent.
    // The enclosing braces destroy both canvases before the cleanup below, because cairo's static
    // data may only be reset once no cairo object is in use.
    Canvas black(800, 480);
    cairo_set_source_rgb(black.cr, 0, 0, 0);
    cairo_paint(black.cr);
    black.save("black");
    Canvas blank(8, 8);
    blank.save("blank");
  }
  // Cairo and fontconfig keep the fonts they matched until told to let go; letting go here keeps
  // leak checkers (the sanitizer build runs this program) quiet.
  cairo_debug_reset_static_data();
  // Comes after cairo's reset, because cairo's cached fonts hold fontconfig objects that have to
  // be released first.
  FcFini();
  return 0;
}
