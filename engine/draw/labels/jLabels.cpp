#include "engine/draw/labels/jLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/drawText.h"
#include "engine/core/jAlloc.h"
#include "engine/core/geometry/jAffineTransform.h"
#include "engine/core/jHelpers.h"
#include "engine/core/geometry/jTrig.h"
#include "engine/draw/painter/jDrawAttributes.h"
#include "engine/draw/jDrawContext.h"
#include "engine/draw/jDrawList.h"
#include "engine/draw/labels/jLabelBoxes.h"
#include "engine/draw/labels/jLabelParts.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/labels/jNameRoom.h"
#include "engine/draw/labels/jStreetAbbreviations.h"
#include "engine/draw/labels/jStreetNameReport.h"
#include "engine/draw/jNightPalette.h"
#include "engine/draw/polylines/jOffsetPolyline.h"
#include "engine/draw/painter/jPartBuffer.h"
#include "engine/draw/polylines/jPolylineClip.h"
#include "engine/draw/labels/jTextTrace.h"
#include "engine/draw/labels/jTransliterate.h"
#include "engine/map/chart/jChart.h"
#include "engine/map/chart/jChartRecords.h"

namespace {

// Value labels: the fraction digit's size factor when the label sets none, and the offsets of
// the pieces in measured text heights.
constexpr float kDefaultFractionFactor = 0.75f;
constexpr double kIntegerRise = 0.4;
constexpr double kIntegerRiseRaised = 0.5;
constexpr double kParenthesisGap = 0.3;
constexpr double kFractionRaise = 0.1;

// A place name wider than the view, less this margin each side, is broken into lines.
constexpr int32_t kNameViewMargin = 4;

// Point texts this large or larger name places; they outrank point symbols, smaller ones are
// the symbols' own labels.
constexpr double kPlaceNamePoints = 9.0;

// Text-label angles: the probe distance of the tilted view, in flat-view pixels.
constexpr double kAngleProbe = 25.0;

// Anchors of value labels in the tilted view: the margin around the view (they keep out of the
// band under the horizon, TiltedLabelTop).
constexpr int32_t kCullMargin = 50;

int32_t Reduce3600(int64_t tenths) {
  int64_t a = tenths % 3600;
  if (a < 0) a += 3600;
  return static_cast<int32_t>(a);
}

// The box a text takes at the anchor: measured in the face the text drawing selects, or the
// estimate when the canvas cannot measure it.
jLabelBox TextBox(jDrawContext& context, DeviceContext dc, int32_t x, int32_t y,
                  const char16_t* face, double size, int flags, std::u16string_view text,
                  int32_t angle, uint32_t align) {
  int32_t w = 0;
  int32_t h = 0;
  if (MeasureMapText(context, dc, face, size, flags, text.data(),
                     static_cast<int32_t>(text.size()), w, h) &&
      w > 0 && h > 0) {
    return MakeLabelBox(x, y, w / 2.0, h / 3.0, angle, align);
  }
  double width = 0.0;
  double height = 0.0;
  EstimateTextBox(std::fabs(size), static_cast<int32_t>(text.size()), width, height);
  return MakeLabelBox(x, y, width, height, angle, align);
}

// A point text label with everything read from its attributes.
struct PointLabel {
  int32_t x = 0;
  int32_t y = 0;
  std::u16string face;  // empty: the interface face
  double size = 0.0;
  int32_t angle = 0;
  uint32_t align = 0;
  int flags = 0;
  ColorRef colour = 0;
  bool plate = false;
  ColorRef plateColour = 0;
  std::u16string text;
  // A place's name at street scales: placed after the street names, it moves aside
  // (kDistrictShifts, kTownShifts) where one of them holds its place, over the point symbols.
  bool yields = false;
  // A town's name (written bold) that yields: it looks further for its place.
  bool town = false;
};

// The places a yielding name tries, in shares of its box's width and height from its own, the
// nearest first: a district's name keeps within about its own size of the place it names; a
// town's (a larger text naming more ground, which a driver wants on the map) looks up to four
// of its heights and three quarters of its width away before it is left out.
struct NameShift {
  double across;
  double along;
};
constexpr NameShift kDistrictShifts[] = {{0, 0},      {-1, 0},    {1, 0},     {0, -0.25}, {0, 0.25},
                                         {-1, -0.25}, {-1, 0.25}, {1, -0.25}, {1, 0.25},  {-2, 0},
                                         {2, 0},      {0, -0.5},  {0, 0.5},   {-2, -0.5}, {-2, 0.5},
                                         {2, -0.5},   {2, 0.5}};
constexpr NameShift kTownShifts[] = {{-3, 0},    {3, 0},     {0, -0.75}, {0, 0.75},  {-1, -0.75},
                                     {-1, 0.75}, {1, -0.75}, {1, 0.75},  {-3, -0.5}, {-3, 0.5},
                                     {3, -0.5},  {3, 0.5},   {-4, 0},    {4, 0}};

jLabelBox ShiftedBox(const jLabelBox& box, int32_t dx, int32_t dy) {
  const auto moved = [dx, dy](const jPoint& p) { return jPoint{p.x + dx, p.y + dy}; };
  return {moved(box.baseStart), moved(box.baseEnd), moved(box.oppositeStart),
          moved(box.oppositeEnd)};
}

// Places a yielding name's box at the first free place of kDistrictShifts (then kTownShifts for
// a town), the point symbols under it moving aside or left out as under any place name; false
// when none is free. The label's anchor moves with it.
bool PlaceYieldingBox(jDrawContext& context, const jLabelBox& box, std::u16string_view text,
                      PointLabel& label) {
  const double width = std::hypot(static_cast<double>(box.baseEnd.x) - box.baseStart.x,
                                  static_cast<double>(box.baseEnd.y) - box.baseStart.y);
  const double height = std::hypot(static_cast<double>(box.oppositeStart.x) - box.baseStart.x,
                                   static_cast<double>(box.oppositeStart.y) - box.baseStart.y);
  const double c = CosDeg(LabelBoxDegrees(label.angle));
  const double s = SinDeg(LabelBoxDegrees(label.angle));
  jLabelList& list = context.labelList;
  const bool yielded = list.SymbolsYield();
  bool placed = false;
  std::vector<NameShift> shifts(std::begin(kDistrictShifts), std::end(kDistrictShifts));
  if (label.town) shifts.insert(shifts.end(), std::begin(kTownShifts), std::end(kTownShifts));
  for (const NameShift& shift : shifts) {
    // Along the text (c, -s) and across it (s, c) on the screen.
    const double along = shift.along * width;
    const double across = shift.across * height;
    const int32_t dx = RoundToInt(along * c + across * s);
    const int32_t dy = RoundToInt(-along * s + across * c);
    list.SetSymbolsYield(list.HasHeldSymbols());
    placed = label_parts::PlaceBox(context, ShiftedBox(box, dx, dy), text);
    list.SetSymbolsYield(yielded);
    if (placed) {
      label.x += dx;
      label.y += dy;
      break;
    }
  }
  return placed;
}

// The widest line of a text measured in the label's face; 0 when it cannot be measured.
int32_t WidestLine(jDrawContext& context, DeviceContext dc, const PointLabel& label,
                   std::u16string_view text) {
  int32_t w = 0;
  int32_t h = 0;
  const char16_t* face = label.face.empty() ? nullptr : label.face.c_str();
  if (!MeasureMapText(context, dc, face, label.size, label.flags, text.data(),
                      static_cast<int32_t>(text.size()), w, h)) {
    return 0;
  }
  return w;
}

// A horizontal text too wide for the view broken at its spaces into the fewest centred lines
// (at most three) that fit, the lines as even as the spaces allow; the text as it
// stands when no break helps.
std::u16string BreakToFit(jDrawContext& context, DeviceContext dc, const PointLabel& label,
                          int32_t room) {
  const std::u16string& text = label.text;
  if (room <= 0 || label.angle != 0 || label.plate || WidestLine(context, dc, label, text) <= room) {
    return text;
  }
  std::vector<size_t> spaces;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == u' ' && text[i - 1] != u' ') spaces.push_back(i);
  }
  std::u16string best = text;
  int32_t bestWidth = INT32_MAX;
  const auto consider = [&](std::u16string candidate) {
    const int32_t width = WidestLine(context, dc, label, candidate);
    if (width > 0 && width < bestWidth) {
      bestWidth = width;
      best = std::move(candidate);
    }
  };
  for (size_t a = 0; a < spaces.size(); ++a) {
    std::u16string two = text;
    two[spaces[a]] = u'\n';
    consider(two);
  }
  if (bestWidth <= room) return best;
  for (size_t a = 0; a < spaces.size(); ++a) {
    for (size_t b = a + 1; b < spaces.size(); ++b) {
      std::u16string three = text;
      three[spaces[a]] = u'\n';
      three[spaces[b]] = u'\n';
      consider(three);
    }
  }
  return best;
}

int PlacePointLabel(jDrawContext& context, DeviceContext dc, const PointLabel& given) {
  context.SetDCTextColor(dc, given.colour);
  PointLabel label = given;
  const jBox view = context.GetViewRect();
  label.text = BreakToFit(context, dc, given, view.right - view.left - 2 * kNameViewMargin);
  if (label.text.size() == given.text.size() && label.text != given.text) {
    // The lines stay centred where the one line was.
    const auto lines = std::count(label.text.begin(), label.text.end(), u'\n');
    int32_t w = 0;
    int32_t h = 0;
    const char16_t* face = label.face.empty() ? nullptr : label.face.c_str();
    if (MeasureMapText(context, dc, face, label.size, label.flags, label.text.data(),
                       static_cast<int32_t>(label.text.size()), w, h)) {
      label.y -= RoundToInt(h * static_cast<double>(lines) / (2.0 * (lines + 1)));
    }
  }
  const char16_t* face = label.face.empty() ? nullptr : label.face.c_str();
  const int32_t count = static_cast<int32_t>(label.text.size());
  if (context.workBuffer.IsOn()) {
    const jLabelBox box = TextBox(context, dc, label.x, label.y, face, label.size, label.flags,
                                  label.text, label.angle, label.align);
    if (!(label.yields ? PlaceYieldingBox(context, box, given.text, label)
                       : label_parts::PlaceBox(context, box, given.text))) {
      return 0;
    }
  }
  if (label.plate) {
    return DrawBoxedText(context, dc, label.x, label.y, label.plateColour, face, label.size,
                         label.align, label.flags, label.text.c_str(), count);
  }
  return DrawText(context, dc, label.x, label.y, face, label.size, label.angle, label.align,
                  label.flags, context.IsNight(), label.text.c_str(), count);
}

// Draws one piece of a value label at (x, y) with the canvas's font.
int DrawValuePiece(jDrawContext& context, GraphicsCanvas* canvas, double x, double y,
                   uint32_t align, bool rotated, const char16_t* text) {
  CanvasSetTextAlign(canvas, align);
  const int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(text));
  if (!rotated) return TracedDrawTextF(canvas, x, y, text, length);
  // Along a line the digits get a halo, so the line under them does not hide them.
  const int grey = context.IsNight() ? kNightHaloGrey : 255;
  const ColorRef halo = context.MakeColor(grey, grey, grey);
  return TracedDrawHaloTextPlainF(canvas, x, y, text, length, halo, canvas->textColor);
}

void ToUtf16(const char* in, char16_t* out, size_t capacity) {
  size_t i = 0;
  for (; in[i] != 0 && i + 1 < capacity; ++i) out[i] = static_cast<char16_t>(in[i]);
  out[i] = 0;
}

}  // namespace

// ---- Text labels ----

int DrawTextLabel(const jLabelPainter& painter, DeviceContext dc, double x, double y,
                  double defaultSize, int32_t mapRotationTenths, const jAttrList& attributes) {
  if (painter.context == nullptr || painter.chart == nullptr) return 0;
  jDrawContext& context = *painter.context;
  const jChart& chart = *painter.chart;
  if (context.GetCanvas(dc) == nullptr) return 0;

  int32_t orientation = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  double size = defaultSize;
  uint32_t alignH = 0;
  uint32_t alignV = 0;
  std::u16string_view text;
  label_parts::FaceName face;
  uint32_t flags = 0;
  uint32_t colour = 0;
  const jAttribute* entry = attributes.Entries(chart);
  for (uint32_t i = 0; entry != nullptr && i < attributes.Count(); ++i, ++entry) {
    if (label_parts::FailsScaleLimit(painter, *entry)) return 0;
    switch (entry->Key()) {
      case jAttrKey::kOrientation: orientation = entry->IntValue(); break;
      case jAttrKey::kOffsetX:
        offsetX = RoundToInt(AttributeLength(*entry, chart, painter.unitScale));
        break;
      case jAttrKey::kOffsetY:
        offsetY = RoundToInt(AttributeLength(*entry, chart, painter.unitScale));
        break;
      case jAttrKey::kFontSize: size = AttributeLength(*entry, chart, painter.pointScale); break;
      case jAttrKey::kAlignH: alignH = entry->RawValue(); break;
      case jAttrKey::kAlignV: alignV = entry->RawValue(); break;
      case jAttrKey::kLabelText: text = AttributeText(*entry, chart); break;
      case jAttrKey::kFontFace: face.Assign(AttributeText(*entry, chart)); break;
      case jAttrKey::kFontStyle: flags = TextLabelStyleFlags(*entry, chart); break;
      case jAttrKey::kColour: colour = entry->RawValue(); break;
      default: break;
    }
  }

  size *= context.textScale;
  context.SetDCTextColor(dc, label_parts::LabelTextColour(context, colour));

  const label_parts::PlateText plate = label_parts::SplitPlate(text);
  // A label with nothing to show takes no room from the others.
  if (plate.text.empty()) return 0;

  int32_t angle = 0;
  if (!plate.plate) {
    angle = orientation;
    if ((flags & jFontStyle::kFollowView) != 0) {
      angle = Reduce3600(int64_t{orientation} + mapRotationTenths);
      if (angle >= 901 && angle <= 2699) angle = Reduce3600(int64_t{angle} + 1800);
      if (context.CameraOn()) {
        // The map turns under a tilted camera unevenly: measure the direction on the screen.
        double mapX = 0.0;
        double mapY = 0.0;
        double probeX = 0.0;
        double probeY = 0.0;
        const double radians = angle / label_parts::kLabelTenthsPerRadian;
        if (context.ScreenToMap3D(x, y, mapX, mapY) != 0 &&
            context.MapToScreen3D(mapX + kAngleProbe * std::cos(radians),
                                  mapY - kAngleProbe * std::sin(radians), probeX, probeY) != 0) {
          int32_t measured =
              RoundToInt(std::atan2(y - probeY, probeX - x) * label_parts::kLabelTenthsPerRadian);
          if (measured < 0) measured += 3600;
          angle = measured;
        }
      }
    }
  }

  PointLabel label;
  label.x = RoundToInt(x) + offsetX;
  label.y = RoundToInt(y) + offsetY;
  if (face.set) label.face = face.name;
  label.size = size;
  label.angle = angle;
  label.align = (alignV | alignH) & label_parts::kAlignBits;
  label.flags = static_cast<int>(flags);
  label.colour = context.GetDCTextColor(dc);
  label.plate = plate.coloured;
  if (plate.coloured) label.plateColour = label_parts::PlateColour(context, plate.rgb);
  label.text = plate.text;
  if (context.labelList.Deferring()) {
    // Placed after the map's lines, the larger texts first; places before the symbols. At
    // street scales, where a driver reads the streets, the names of places (towns are bold,
    // districts plain, parks and waters italic) go after the street names and move aside for
    // them: a town's bold name over the middle of a town otherwise takes the places of the
    // few streets there with room for their names.
    const bool place = !plate.plate &&
                       std::fabs(size) >= kPlaceNamePoints * painter.pointScale * context.textScale;
    label.yields = place && context.Scale() <= label_parts::kNamesOutrankSymbolsScale;
    label.town = label.yields && (flags & jFontStyle::kBold) != 0;
    jLabelInputs& inputs = context.labelList.NoteInputs(dc);
    inputs.Add(label.x).Add(label.y).Add(std::u16string_view(label.face)).Add(label.size);
    inputs.Add(label.angle).Add(label.align).Add(label.flags).Add(label.colour).Add(label.plate);
    inputs.Add(label.plateColour).Add(std::u16string_view(label.text)).Add(label.yields);
    inputs.Add(label.town);
    context.labelList.DeferKept(
        place && !label.yields ? jLabelRank::kPlaceName : jLabelRank::kLabel, std::fabs(size),
        [&context, dc, label]() { PlacePointLabel(context, dc, label); });
    return 1;
  }
  return PlacePointLabel(context, dc, label);
}

// ---- Value labels ----

namespace {

// A value label with everything read from its attributes: placed at once or when the queue is.
struct ValueLabel {
  double x = 0.0;  // the anchor with the attribute offsets, pixels
  double y = 0.0;
  int32_t tenths = 0;   // 0..3599, clockwise on the screen
  double pixels = 0.0;  // the whole part's text size
  std::u16string face;  // empty: the interface face
  uint32_t flags = 0;
  bool negative = false;
  ColorRef colour = 0;
  float fractionFactor = kDefaultFractionFactor;
  double fractionX = 0.0;
  double fractionY = 0.0;
  int64_t magnitude = 0;  // hundredths
};

// One piece of a value label in the label's own frame (x along the text, y down its page),
// pixels from the anchor.
struct ValuePiece {
  double dx;
  double dy;
  uint32_t align;
  bool small;  // drawn at the fraction's size
  std::u16string text;
};

// The left edge of a text of the given width drawn at x with the horizontal alignment bits.
double PieceLeft(double x, double width, uint32_t align) {
  switch (align & kTextAlignCenter) {
    case kTextAlignCenter: return x - width / 2.0;
    case kTextAlignRight: return x - width;
    default: return x;
  }
}

int PlaceValueLabel(jDrawContext& context, DeviceContext dc, const ValueLabel& label) {
  GraphicsCanvas* canvas = context.GetCanvas(dc);
  if (canvas == nullptr) return 0;
  const int32_t degrees = label.tenths / 10;
  const int bold = (label.flags & jFontStyle::kBold) != 0 ? 1 : 0;
  const int italic = (label.flags & jFontStyle::kItalic) != 0 ? 1 : 0;
  const int underline = ((label.flags & jFontStyle::kUnderline) != 0 || label.negative) ? 1 : 0;
  const int halo = (label.flags & jFontStyle::kHalo) != 0 ? 1 : 0;
  if (CanvasSelectFont(canvas, label.face.empty() ? GetUIFontFace() : label.face.c_str(), bold,
                       italic, underline, halo, label.pixels, -static_cast<double>(degrees),
                       label.colour) == 0) {
    return 0;
  }

  const int64_t hundredths = label.magnitude % 100;
  const bool hasFraction = hundredths != 0;
  const bool raised = (label.flags & jFontStyle::kFractionUp) != 0;
  char narrow[24];
  char16_t whole[24];
  std::snprintf(narrow, sizeof narrow, "%lld", static_cast<long long>(label.magnitude / 100));
  ToUtf16(narrow, whole, std::size(whole));
  int32_t measuredW = 0;
  int32_t measuredH = 0;
  CanvasMeasureText(canvas, &measuredW, &measuredH, whole, -1);
  const double w = measuredW;
  const double h = measuredH;

  std::vector<ValuePiece> pieces;
  const double rise = (hasFraction && raised ? -kIntegerRiseRaised : -kIntegerRise) * h;
  pieces.push_back({0.0, rise, kTextAlignCenter, false, whole});
  if ((label.flags & jFontStyle::kParentheses) != 0) {
    pieces.push_back({-w / 2.0, rise, kTextAlignRight, false, u"("});
    pieces.push_back({hasFraction ? w / 2.0 + kParenthesisGap * h : w / 2.0, rise, 0, false,
                      u")"});
  }
  const double fractionPixels = label.pixels * label.fractionFactor;
  // A fraction the canvas cannot size is left out rather than drawn full size.
  const bool fractionSized = hasFraction && CanvasSetFontSize(canvas, fractionPixels) != 0;
  CanvasSetFontSize(canvas, label.pixels);
  if (fractionSized) {
    pieces.push_back({w / 2.0 + label.fractionX,
                      label.fractionY - (raised ? kFractionRaise * h : 0.0), 0, true,
                      std::u16string(1, static_cast<char16_t>(u'0' + hundredths / 10))});
  }

  const double c = CosDeg(degrees);
  const double s = SinDeg(degrees);
  if (context.workBuffer.IsOn()) {
    // The box around every piece, turned with the label: the label is placed whole or not at
    // all.
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    std::u16string key;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const ValuePiece& piece = pieces[i];
      if (piece.small) CanvasSetFontSize(canvas, fractionPixels);
      int32_t pw = 0;
      int32_t ph = 0;
      CanvasMeasureText(canvas, &pw, &ph, piece.text.c_str(), -1);
      if (piece.small) CanvasSetFontSize(canvas, label.pixels);
      const double x0 = PieceLeft(piece.dx, pw, piece.align);
      left = i == 0 ? x0 : std::min(left, x0);
      right = i == 0 ? x0 + pw : std::max(right, x0 + pw);
      top = i == 0 ? piece.dy : std::min(top, piece.dy);
      bottom = i == 0 ? piece.dy + ph : std::max(bottom, piece.dy + ph);
      key += piece.text;
    }
    const auto corner = [&](double u, double v) {
      return jPoint{RoundToInt(label.x + u * c - v * s), RoundToInt(label.y + u * s + v * c)};
    };
    const jLabelBox box{corner(left, top), corner(right, top), corner(left, bottom),
                        corner(right, bottom)};
    if (!label_parts::PlaceBox(context, box, key)) return 0;
  }

  // A piece's offset turns with the label.
  const bool rotated = label.tenths != 0;
  int drawn = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const ValuePiece& piece = pieces[i];
    if (piece.small) CanvasSetFontSize(canvas, fractionPixels);
    const int done =
        DrawValuePiece(context, canvas, label.x + piece.dx * c - piece.dy * s,
                       label.y + piece.dx * s + piece.dy * c, piece.align, rotated,
                       piece.text.c_str());
    // The label counts as drawn when its whole part is.
    if (i == 0) drawn = done;
  }
  return drawn != 0 ? 1 : 0;
}

}  // namespace

int DrawValueLabel(const jLabelPainter& painter, DeviceContext dc, double defaultSize,
                   int32_t angleTenths, double x, double y, const jAttrList& attributes) {
  if (painter.context == nullptr || painter.chart == nullptr) return 0;
  jDrawContext& context = *painter.context;
  const jChart& chart = *painter.chart;
  if (context.GetCanvas(dc) == nullptr) return 0;

  int64_t angle = angleTenths;
  double offsetX = 0.0;
  double offsetY = 0.0;
  double size = defaultSize;
  bool hasValue = false;
  int32_t value = 0;
  label_parts::FaceName face;
  ValueLabel label;
  uint32_t colour = 0;
  const jAttribute* entry = attributes.Entries(chart);
  for (uint32_t i = 0; entry != nullptr && i < attributes.Count(); ++i, ++entry) {
    if (label_parts::FailsScaleLimit(painter, *entry)) return 0;
    switch (entry->Key()) {
      case jAttrKey::kOrientation: angle += entry->IntValue(); break;
      case jAttrKey::kOffsetX: offsetX = AttributeLength(*entry, chart, painter.unitScale); break;
      case jAttrKey::kOffsetY: offsetY = AttributeLength(*entry, chart, painter.unitScale); break;
      case jAttrKey::kFontSize: size = AttributeLength(*entry, chart, painter.pointScale); break;
      case jAttrKey::kValue:
        hasValue = true;
        value = RoundToInt(AttributeLength(*entry, chart, 1.0));
        break;
      case jAttrKey::kFontFace: face.Assign(AttributeText(*entry, chart)); break;
      case jAttrKey::kSizeFactor: {
        const double factor = entry->Type() == jAttrType::kRecordDouble
                                  ? AttributeLength(*entry, chart, 1.0)
                                  : static_cast<double>(entry->FloatValue());
        if (std::isfinite(factor)) label.fractionFactor = static_cast<float>(factor);
        break;
      }
      case jAttrKey::kValueStyle: label.flags = ValueLabelStyleFlags(*entry, chart); break;
      case jAttrKey::kFractionOffsetX:
        label.fractionX = AttributeLength(*entry, chart, painter.unitScale);
        break;
      case jAttrKey::kFractionOffsetY:
        label.fractionY = AttributeLength(*entry, chart, painter.unitScale);
        break;
      case jAttrKey::kColour: colour = entry->RawValue(); break;
      default: break;
    }
  }
  if (!hasValue) return 0;

  label.x = x + offsetX;
  label.y = y + offsetY;
  label.tenths = Reduce3600(angle);
  label.pixels = MapTextPixels(size);
  if (face.set) label.face = face.name;
  label.negative = value < 0;
  label.colour = label_parts::LabelTextColour(context, colour);
  // |INT32_MIN| does not fit 32 bits: the magnitude is taken in 64.
  label.magnitude = value < 0 ? -int64_t{value} : int64_t{value};
  if (context.labelList.Deferring()) {
    // Placed with the map's other labels, the larger texts first.
    jLabelInputs& inputs = context.labelList.NoteInputs(dc);
    inputs.Add(label.x).Add(label.y).Add(label.tenths).Add(label.pixels);
    inputs.Add(std::u16string_view(label.face)).Add(label.flags).Add(label.negative);
    inputs.Add(label.colour).Add(label.fractionFactor).Add(label.fractionX).Add(label.fractionY);
    inputs.Add(label.magnitude);
    context.labelList.DeferKept(jLabelRank::kLabel, std::fabs(size),
                                [&context, dc, label]() { PlaceValueLabel(context, dc, label); });
    return 1;
  }
  return PlaceValueLabel(context, dc, label);
}

int32_t LabelAnchorAtHalfLength(int32_t n, const jPointD* points, jPointD& anchor) {
  anchor = {};
  if (n <= 0 || points == nullptr) return 0;
  anchor = points[0];
  if (n == 1) return 0;
  double total = 0.0;
  for (int32_t i = 1; i < n; ++i) {
    const double dx = points[i].x - points[i - 1].x;
    const double dy = points[i].y - points[i - 1].y;
    total += FastSqrt(dx * dx + dy * dy);
  }
  if (!(total > 0.0)) return 0;
  double remaining = total * 0.5;
  for (int32_t i = 1; i < n; ++i) {
    const double dx = points[i].x - points[i - 1].x;
    const double dy = points[i].y - points[i - 1].y;
    const double t = FastSqrt(dx * dx + dy * dy);
    // The last segment takes what rounding left over.
    if (t >= remaining || i == n - 1) {
      if (t <= 0.0) return 0;
      const double along = remaining < t ? remaining : t;
      anchor = {points[i - 1].x + dx * along / t, points[i - 1].y + dy * along / t};
      double degrees = std::atan2(dy, dx) * kDegreesPerRadian;
      if (degrees >= 90.0 || degrees < -90.0) degrees += 180.0;
      return RoundToInt(degrees * 10.0);
    }
    remaining -= t;
  }
  return 0;
}

void DrawLineValueLabels(const jLabelPainter& painter, DeviceContext dc,
                         const jPartBuffer& geometry, double defaultSize,
                         const jAttrList& attributes) {
  if (painter.context == nullptr) return;
  jDrawContext& context = *painter.context;
  const bool tilted = context.CameraOn();
  const jBox view = tilted ? context.GetViewRect() : jBox{};
  label_parts::ForEachPart(geometry, [&](const jPointD* points, int32_t n) {
    const jPointD* part = points;
    label_parts::PointScratch<jPointD> projected(tilted ? n : 0);
    if (tilted) {
      jPointD* out = projected.Get();
      if (out == nullptr) return;
      for (int32_t i = 0; i < n; ++i) {
        if (context.MapToScreen3D(points[i].x, points[i].y, out[i].x, out[i].y) == 0) return;
      }
      part = out;
    }
    jPointD anchor;
    const int32_t angle = LabelAnchorAtHalfLength(n, part, anchor);
    if (tilted) {
      const int32_t band = label_parts::TiltedLabelTop(context);
      if (anchor.x < view.left - kCullMargin || anchor.x > view.right + kCullMargin ||
          anchor.y > view.bottom + kCullMargin || anchor.y < band) {
        return;
      }
    }
    DrawValueLabel(painter, dc, defaultSize, angle, anchor.x, anchor.y, attributes);
  });
}
