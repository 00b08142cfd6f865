#include "tools/oafgen/SymbolGlyphs.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/core/geometry/jTrig.h"
#include "tools/oafgen/MapSymbolCodes.h"

namespace oafgen {
namespace {

// --- shapes (font units, y up) ----------------------------------------------------------------

Contour Circle(double cx, double cy, double r) {
  const int n = std::max(16, static_cast<int>(std::ceil(2 * kPi * r / 1.5)));
  Contour c;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * kPi * k / n;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return c;
}

Contour Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Contour RoundRect(double x0, double y0, double x1, double y1, double r) {
  Contour c;
  const double cx[4] = {x1 - r, x0 + r, x0 + r, x1 - r};
  const double cy[4] = {y1 - r, y1 - r, y0 + r, y0 + r};
  const int steps = std::max(4, static_cast<int>(std::ceil(r / 1.5)));
  for (int corner = 0; corner < 4; ++corner) {
    for (int k = 0; k <= steps; ++k) {
      const double a = kPi / 2 * (corner + static_cast<double>(k) / steps);
      c.push_back({cx[corner] + r * std::cos(a), cy[corner] + r * std::sin(a)});
    }
  }
  return c;
}

Contour Poly(std::initializer_list<Vec2> points) { return Contour(points); }

// A bar of half width w from (x0, y0) to (x1, y1) with round ends.
Contour Capsule(double x0, double y0, double x1, double y1, double w) {
  const double a = std::atan2(y1 - y0, x1 - x0);
  const int steps = std::max(8, static_cast<int>(std::ceil(kPi * w / 1.5)));
  Contour c;
  for (int k = 0; k <= steps; ++k) {
    const double t = a - kPi / 2 + kPi * k / steps;
    c.push_back({x1 + w * std::cos(t), y1 + w * std::sin(t)});
  }
  for (int k = 0; k <= steps; ++k) {
    const double t = a + kPi / 2 + kPi * k / steps;
    c.push_back({x0 + w * std::cos(t), y0 + w * std::sin(t)});
  }
  return c;
}

// Every arrow glyph points the way traffic goes, drawn in one of the two frames its drawers
// hand it, never in glyph coordinates of its own:
// - Travel: a sign turned by an angle or a direction pair (turn signs, the jam arrow 'w'):
//   the drawing turns it so that the glyph's -x axis runs forward along the road and its +y
//   axis to the right of it.
// - AlongRun: a glyph laid along a line by a glyph run (the one-way arrows 'a' and 't'): the
//   run turns the glyph's +x axis the way the line's points run, which the drawers make the
//   way of travel (a road open only backwards is handed over reversed).
Vec2 Travel(double f, double r) { return {-f, r}; }
Vec2 AlongRun(double f, double r) { return {f, -r}; }

class Shape {
 public:
  Shape& Add(std::initializer_list<Contour> contours) { return Layer(false, contours); }
  Shape& Sub(std::initializer_list<Contour> contours) { return Layer(true, contours); }
  std::vector<ShapeLayer> Done() { return std::move(m_layers); }

 private:
  Shape& Layer(bool subtract, std::initializer_list<Contour> contours) {
    m_layers.push_back({subtract, std::vector<Contour>(contours)});
    return *this;
  }
  std::vector<ShapeLayer> m_layers;
};

// A straight arrow from `tail` to `tip` forward, the stem of half width `stem`, the head
// `head` long and `half` wide each side, in the frame `frame` gives.
template <class Frame>
Shape StraightArrow(Frame frame, double tail, double tip, double stem, double head, double half) {
  const double neck = tip - head;
  const Vec2 a = frame(tail, -stem), b = frame(neck + 2, -stem), c = frame(neck + 2, stem),
             d = frame(tail, stem);
  Shape s;
  s.Add({Poly({a, b, c, d}), Poly({frame(neck, -half), frame(tip, 0), frame(neck, half)})});
  return s;
}

SymbolGlyph Glyph(char16_t code, int advance, double halo, Shape& shape) {
  return {code, advance, halo, shape.Done()};
}

// An exclamation mark standing at x from x0 to x1, from y0 to y1.
Shape Exclamation(double x0, double x1, double y0, double y1) {
  const double w = x1 - x0, cx = (x0 + x1) / 2, h = y1 - y0;
  Shape s;
  s.Add({Poly({{x0, y1}, {x1, y1}, {cx + w * 0.28, y0 + h * 0.33}, {cx - w * 0.28, y0 + h * 0.33}}),
         Circle(cx, y0 + w * 0.5, w * 0.5)});
  return s;
}

// A turn arrow in the travel frame: the stem comes from behind to the junction, then the arm
// leaves at `angle` degrees to the left of straight on (negative: to the right).
Shape TurnArrow(double angle) {
  const double a = angle * kRadiansPerDegree;
  const double df = std::cos(a), dr = -std::sin(a);  // left of travel is -r
  const double arm = 42, tip = 88, half = 34, w = 14;
  const Vec2 joint = Travel(0, 0);
  const Vec2 armEnd = Travel(arm * df, arm * dr);
  const Vec2 tipPoint = Travel(tip * df, tip * dr);
  const Vec2 left = Travel(arm * df - half * dr, arm * dr + half * df);
  const Vec2 right = Travel(arm * df + half * dr, arm * dr - half * df);
  const Vec2 tail = Travel(-78, 0);
  Shape s;
  s.Add({Capsule(tail.x, tail.y, joint.x, joint.y, w),
         Capsule(joint.x, joint.y, armEnd.x, armEnd.y, w), Poly({left, tipPoint, right})});
  return s;
}

// A prohibition ring of outer radius r with a slash; `mirrored` runs the slash the other way.
Shape Prohibition(double r, double ring, double slash, bool mirrored) {
  const double d = (r - ring) * 0.72;
  Shape s;
  s.Add({Circle(0, 0, r)}).Sub({Circle(0, 0, r - ring)});
  s.Add({mirrored ? Capsule(-d, -d, d, d, slash) : Capsule(-d, d, d, -d, slash)});
  return s;
}

// --- faces ------------------------------------------------------------------------------------

// Face "S52-C". Design sizes (pixels at a point scale of 1.33): compass 160, cursor and dot 250,
// no-fix ring 100, jam arrow and disc 140-150, one-way arrows 24, turn signs 20, label anchor 6,
// receiver 45-65, points of interest 16-20.
SymbolFace FaceC() {
  SymbolFace face{u"S52-C", {}};
  auto& g = face.glyphs;
  {
    Shape s;
    s.Add({Circle(0, 0, 20)});
    g.push_back(Glyph(u',', 40, 4, s));
  }
  {
    Shape s;
    s.Add({Poly({{-6, 0}, {6, 0}, {0, -18}})});
    g.push_back(Glyph(u'2', 40, 2, s));
  }
  {
    Shape s;
    s.Add({Poly({{-6, 0}, {0, 18}, {6, 0}})});
    g.push_back(Glyph(u'3', 40, 2, s));
  }
  {
    // A hand-held receiver: body with antenna, screen and two keys cut out; it sits left of
    // the anchor so that an alarm mark fits beside it.
    Shape s;
    s.Add({RoundRect(-36, -44, 6, 26, 6), Rect(-31, 22, -22, 44), Circle(-26.5, 46, 5)});
    s.Sub({RoundRect(-29, -6, -1, 20, 3), Circle(-22.5, -26, 4.5), Circle(-7.5, -26, 4.5)});
    g.push_back(Glyph(u'4', 56, 6, s));
  }
  {
    Shape s;
    s.Add({Circle(0, 0, 4)});
    g.push_back(Glyph(u'.', 8, 3, s));
  }
  {
    Shape s;
    s.Add({Poly({{0, 18}, {12, -13}, {0, -6}, {-12, -13}})});
    g.push_back(Glyph(u'"', 24, 3, s));
  }
  {
    Shape s;
    s.Add({Circle(0, 0, 36)}).Sub({Circle(0, 0, 29)});
    g.push_back(Glyph(u'>', 72, 6, s));
  }
  {
    Shape s;
    s.Add({Circle(0, 0, 64)});
    g.push_back(Glyph(u'#', 128, 40, s));
  }
  {
    Shape s = StraightArrow(Travel, -16, 16, 3.5, 16, 10);
    g.push_back(Glyph(u'w', 32, 3, s));
  }
  // The one-way arrows: the graph overlay takes 'a' or 't' by the map's side of traffic, the
  // maps' own arrows 'a'; both point forward along their run.
  for (char16_t code : {u'a', u't'}) {
    Shape s = StraightArrow(AlongRun, 4, 112, 12, 50, 40);
    g.push_back(Glyph(code, 116, 20, s));
  }
  for (char16_t code : {u'n', u'q'}) {
    Shape s;
    s.Add({Circle(0, 0, 110)});
    g.push_back(Glyph(code, 220, 16, s));
  }
  {
    Shape s = Prohibition(110, 20, 10, false);
    g.push_back(Glyph(u'i', 220, 16, s));
  }
  {
    Shape s = Prohibition(110, 20, 10, true);
    g.push_back(Glyph(u'p', 220, 16, s));
  }
  const struct {
    char16_t code;
    double angle;
  } turns[] = {{u'l', 90}, {u'r', 35}, {u's', -35}, {u'o', -90}};
  for (const auto& turn : turns) {
    Shape s = TurnArrow(turn.angle);
    g.push_back(Glyph(turn.code, 220, 16, s));
  }

  // Points of interest, about 200 units across.
  constexpr double kPoiHalo = 24;
  constexpr int kPoiAdvance = 230;
  {
    Shape s;
    s.Add({Circle(0, 0, 56)});
    g.push_back(Glyph(u'A', 128, kPoiHalo, s));
  }
  {
    Shape s;  // fuel pump with hose
    s.Add({RoundRect(-78, -100, 26, 84, 12), Rect(-92, -100, 40, -82)});
    s.Sub({RoundRect(-60, 18, 8, 66, 5)});
    s.Add({Capsule(26, 40, 58, 40, 9), Capsule(58, 40, 58, -50, 9), Capsule(58, -50, 80, -62, 9),
           Rect(50, 30, 92, 72)});
    g.push_back(Glyph(u'B', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // parking plate with a P
    s.Add({RoundRect(-100, -100, 100, 100, 20)});
    s.Sub({Rect(-42, -72, -12, 72), RoundRect(-42, -8, 58, 72, 40)});
    s.Add({RoundRect(-12, 18, 30, 46, 14)});
    g.push_back(Glyph(u'C', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // hospital plate with a cross
    s.Add({RoundRect(-100, -100, 100, 100, 20)});
    s.Sub({Rect(-22, -70, 22, 70), Rect(-70, -22, 70, 22)});
    g.push_back(Glyph(u'D', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // fork and knife
    s.Add({Capsule(-48, -95, -48, 5, 11), RoundRect(-78, 0, -18, 26, 8)});
    s.Add({Rect(-78, 20, -68, 95), Rect(-53, 20, -43, 95), Rect(-28, 20, -18, 95)});
    s.Add({Capsule(42, -95, 42, 0, 11), Poly({{31, -5}, {31, 95}, {70, 60}, {66, -5}})});
    g.push_back(Glyph(u'E', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // bed
    s.Add({Rect(-100, -45, 100, -15), Rect(-100, -80, -82, -45), Rect(82, -80, 100, -45)});
    s.Add({Rect(-100, -45, -82, 60), Circle(-52, 12, 22), RoundRect(-24, -15, 100, 32, 10)});
    g.push_back(Glyph(u'F', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // shopping bag
    s.Add({Circle(0, 36, 44)}).Sub({Circle(0, 36, 30), Rect(-50, -20, 50, 36)});
    s.Add({RoundRect(-72, -95, 72, 40, 12)});
    g.push_back(Glyph(u'G', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // information: an i in a disc
    s.Add({Circle(0, 0, 100)});
    s.Sub({Circle(0, 52, 17), RoundRect(-15, -64, 15, 28, 4)});
    g.push_back(Glyph(u'H', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // church cross
    s.Add({Rect(-15, -100, 15, 100), Rect(-62, 30, 62, 60)});
    g.push_back(Glyph(u'I', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // aeroplane
    s.Add({Capsule(0, -92, 0, 92, 14)});
    s.Add({Poly({{0, 42}, {100, -8}, {100, -30}, {0, 0}, {-100, -30}, {-100, -8}})});
    s.Add({Poly({{0, -58}, {42, -92}, {42, -104}, {0, -86}, {-42, -104}, {-42, -92}})});
    g.push_back(Glyph(u'J', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // train front on rails
    s.Add({RoundRect(-62, -66, 62, 100, 28)});
    s.Sub({RoundRect(-42, 18, 42, 72, 8), Circle(-32, -32, 13), Circle(32, -32, 13)});
    s.Add({Capsule(-38, -66, -70, -100, 10), Capsule(38, -66, 70, -100, 10)});
    g.push_back(Glyph(u'K', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // bus front
    s.Add({RoundRect(-72, -80, 72, 100, 16), Rect(-62, -104, -32, -76), Rect(32, -104, 62, -76)});
    s.Sub({RoundRect(-54, 8, 54, 76, 6), Circle(-42, -44, 11), Circle(42, -44, 11)});
    g.push_back(Glyph(u'L', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // tree
    s.Add({Circle(0, 38, 62), Circle(-42, 10, 38), Circle(42, 10, 38), Rect(-14, -100, 14, 0)});
    g.push_back(Glyph(u'M', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // hazard triangle with a mark
    s.Add({Poly({{0, 104}, {110, -88}, {-110, -88}})});
    s.Sub({Rect(-12, -22, 12, 52), Circle(0, -52, 14)});
    g.push_back(Glyph(u'N', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // speed camera on its post
    s.Add(
        {RoundRect(-90, -20, 50, 62, 12), Rect(-60, 62, -20, 80), Capsule(10, -20, 40, -100, 11)});
    s.Sub({Circle(-28, 21, 28)});
    s.Add({Circle(-28, 21, 15)});
    g.push_back(Glyph(u'O', kPoiAdvance, kPoiHalo, s));
  }
  {
    Shape s;  // pharmacy: a cross in a disc
    s.Add({Circle(0, 0, 100)});
    s.Sub({Rect(-20, -62, 20, 62), Rect(-62, -20, 62, 20)});
    g.push_back(Glyph(u'P', kPoiAdvance, kPoiHalo, s));
  }
  // The maps' symbols use second codes of the same pictures (MapSymbolCodes.h).
  constexpr struct {
    char16_t code;
    char16_t picture;
  } kPoiCodes[] = {
      {kPoiFuelCode, u'B'},       {kPoiHospitalCode, u'D'},   {kPoiPharmacyCode, u'P'},
      {kPoiRestaurantCode, u'E'}, {kPoiShopCode, u'G'},       {kPoiBusStationCode, u'L'},
      {kPoiPostCode, u'A'},       {kPoiTownHallCode, u'A'},   {kPoiPointCode, u'A'},
      {kPoiParkingCode, u'C'},    {kPoiHotelCode, u'F'},      {kPoiInformationCode, u'H'},
      {kPoiWorshipCode, u'I'},    {kParkCode, u'M'},
  };
  for (const auto& alias : kPoiCodes) {
    const auto picture = std::find_if(g.begin(), g.end(),
                                      [&](const SymbolGlyph& glyph) { return glyph.code == alias.picture; });
    SymbolGlyph copy = *picture;
    copy.code = alias.code;
    g.push_back(std::move(copy));
  }
  return face;
}

// Face "S52-1": the alarm mark beside the receiver (50 points) and a warning sign for maps.
SymbolFace Face1() {
  SymbolFace face{u"S52-1", {}};
  {
    Shape s = Exclamation(18, 36, -36, 36);
    face.glyphs.push_back(Glyph(u'!', 48, 4, s));
  }
  {
    Shape s;
    s.Add({Poly({{0, 104}, {112, -90}, {-112, -90}})});
    s.Sub({Poly({{0, 60}, {76, -68}, {-76, -68}})});
    s.Add({Poly({{-11, 42}, {11, 42}, {7, -22}, {-7, -22}}), Circle(0, -46, 11)});
    face.glyphs.push_back(Glyph(u'"', 230, 20, s));
  }
  return face;
}

// Face "S52-4": the ball of a route flag (90 points, with the flag on its mast at 60 points
// and the label over the ball), the closed-road sign (85 and 110) and the receiver's backdrop
// (100 to 128).
SymbolFace Face4() {
  SymbolFace face{u"S52-4", {}};
  {
    Shape s;
    s.Add({Circle(0, 0, 24)});
    face.glyphs.push_back(Glyph(u',', 48, 5, s));
  }
  {
    Shape s;
    s.Add({Rect(-7, 22, -2, 80), Poly({{-4, 80}, {40, 64}, {-4, 48}})});
    face.glyphs.push_back(Glyph(u'>', 48, 4, s));
  }
  {
    Shape s;
    s.Add({Rect(-14, -4, 14, 4)});
    face.glyphs.push_back(Glyph(u'+', 32, 2, s));
  }
  return face;
}

// Face "S52-5": the dash repeated along a flag connector (about 24 pixels).
SymbolFace Face5() {
  SymbolFace face{u"S52-5", {}};
  Shape s;
  s.Add({Capsule(8, 0, 48, 0, 7)});
  face.glyphs.push_back(Glyph(u'k', 72, 3, s));
  return face;
}

// Face "S52-6": the navigation panel's manoeuvre glyphs (finish flag at about 210 points,
// arrow head and stem at about 160) and the receiver's marks (38 and 70).
SymbolFace Face6() {
  SymbolFace face{u"S52-6", {}};
  {
    // Chequered flag: the cut cells show the halo drawn behind it.
    Shape s;
    s.Add({Capsule(-18, -25, -18, 25, 2.5), Rect(-16, 3, 22, 25)});
    for (int row = 0; row < 4; ++row) {
      for (int col = 0; col < 6; ++col) {
        if ((row + col) % 2 == 0) continue;
        const double x0 = -15 + col * 6, y0 = 4 + row * 5;
        s.Sub({Rect(x0, y0, x0 + 6, y0 + 5)});
      }
    }
    face.glyphs.push_back(Glyph(u'Y', 48, 3, s));
  }
  {
    Shape s;
    s.Add({Rect(-5, 0, 5, 24), Poly({{-15, 22}, {0, 40}, {15, 22}})});
    face.glyphs.push_back(Glyph(u'v', 30, 3, s));
  }
  {
    Shape s;
    s.Add({Rect(-5, -30, 5, 0), Circle(0, 0, 5)});
    face.glyphs.push_back(Glyph(u'j', 10, 3, s));
  }
  {
    Shape s = Exclamation(17, 37, -40, 40);
    face.glyphs.push_back(Glyph(u'!', 48, 4, s));
  }
  {
    Shape s = Prohibition(33, 6, 3, false);
    face.glyphs.push_back(Glyph(u'>', 66, 3, s));
  }
  return face;
}

}  // namespace

std::vector<SymbolFace> SymbolFaces() { return {FaceC(), Face1(), Face4(), Face5(), Face6()}; }

}  // namespace oafgen
