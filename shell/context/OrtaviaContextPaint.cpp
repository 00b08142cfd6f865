// The application's map pass: the map, the road-graph overlay, then the on-screen buttons, the
// scale bar, the compass and the rubber band over it.
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/graphics/primitives.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/draw/jRoadGraphOverlay.h"
#include "engine/draw/tilt/jTiltCamera.h"
#include "platform/fw/display/PresentTarget.h"
#include "platform/gdi/Dib8.h"
#include "shell/view/ButtonPainting.h"
#include "shell/view/MapButtonLayout.h"
#include "shell/view/MapMarker.h"
#include "shell/context/OrtaviaContext.h"

namespace shell {

namespace ortavia_context_paint {

// Sizes in points, scaled by PointScale() in DrawScreenButtons: with p = 1.5 the panel corner
// radius is RoundToInt(3.0) = 3 pixels and glyph lines are RoundToInt(6.0) = 6 pixels wide.
constexpr double kRadiusPoints = 2.0;
constexpr double kLineWidthPoints = 4.0;
constexpr double kInitialPoints = 30.0;
constexpr double kRestPoints = 11.0;
constexpr double kCompassPoints = 60.0;
// Grey levels of the panel's three bands, passed through Grey and, at night, also through
// NightColor.
constexpr int kPanelTop = 216;
constexpr int kPanelMiddle = 140;
constexpr int kPanelBottom = 96;
// Glyph colours: the day one is used unless IsNight() holds.
constexpr ColorRef kGlyphDay = 0x808080;
constexpr ColorRef kGlyphNight = 0x303030;
// The tilt arrows show while the camera can still turn that way (degrees).
constexpr double kTiltTopDeg = 82.5;
// The parking "P" blinks with this half period.
constexpr uint32_t kBlinkMs = 500;
// The face for the compass button's glyph, sized kCompassPoints times the point scale.
constexpr char16_t kSymbolFace[] = u"S52-4";

// Image slots of the context (after the six marker buttons).
constexpr int kImageSetGps = kMarkerButtonCount;
// SkinImage indexes its name table with these slots, so the table's order must match them.
constexpr int kImageGpsOff = kMarkerButtonCount + 1;

// Everything a face painter needs, built once per DrawScreenButtons call so every button shares
// one scale and one set of colours; radius and lineWidth are already in pixels.
struct ButtonPen {
  GraphicsCanvas* canvas;
  DeviceContext dc;
  double p;
  int radius;
  ColorRef top, middle, bottom, glyph;
  int32_t lineWidth;
};

// Rounds the midpoint up: a box from left 10 to right 21 gives x = (10 + 21 + 1) / 2 = 16.
jPoint Centre(const jBox& b) { return {(b.left + b.right + 1) / 2, (b.top + b.bottom + 1) / 2}; }

}  // namespace ortavia_context_paint

// Draws the panel and a label of a big initial and a small rest.
static void DrawLabelButton(OrtaviaContext& context, const ortavia_context_paint::ButtonPen& pen,
                            const jBox& cell, std::u16string_view initial,
                            std::u16string_view rest) {
  FillThreeGreyPanel(pen.canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
  context.SetDCTextColor(pen.dc, pen.glyph);
  const double big = ortavia_context_paint::kInitialPoints * pen.p;
  const double small = ortavia_context_paint::kRestPoints * pen.p;
  // Both parts are measured so the pair is centred as one: an initial 20 pixels wide and a rest 30
  // wide give left = c.x - 25, and the rest starts at left + 20.
  int32_t w1 = 0, h1 = 0, w2 = 0, h2 = 0;
  MeasureMapText(context, pen.dc, kOverlayFace, big, 0, initial.data(),
                 static_cast<int32_t>(initial.size()), w1, h1);
  // An empty rest is neither measured nor drawn, so w2 stays 0 and the initial alone is centred,
  // as for the parking letter.
  if (!rest.empty()) {
    MeasureMapText(context, pen.dc, kOverlayFace, small, 0, rest.data(),
                   static_cast<int32_t>(rest.size()), w2, h2);
  }
  const jPoint c = ortavia_context_paint::Centre(cell);
  const int32_t left = c.x - (w1 + w2) / 2;
  // The baseline sits a third of the initial's height below the centre, which puts the big letter
  // about midway in the cell.
  const int32_t baseline = c.y + h1 / 3;
  DrawText(context, pen.dc, left, baseline, kOverlayFace, big, 0, kTextAlignBaseline, 0, false,
           initial.data(), static_cast<int32_t>(initial.size()));
  if (!rest.empty()) {
    DrawText(context, pen.dc, left + w1, baseline, kOverlayFace, small, 0, kTextAlignBaseline, 0,
             false, rest.data(), static_cast<int32_t>(rest.size()));
  }
}

// A minus panel, or a plus when plus is set, used for zoom out and zoom in.
static void DrawSignButton(const ortavia_context_paint::ButtonPen& pen, const jBox& cell,
                           bool plus) {
  FillThreeGreyPanel(pen.canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
  const jPoint c = ortavia_context_paint::Centre(cell);
  // A quarter of the cell width: a 64-pixel cell gives arm 16, so the bar spans 32 pixels, half
  // the cell.
  const int32_t arm = (cell.right - cell.left + 1) / 4;
  CanvasDrawLineRound(pen.canvas, c.x - arm, c.y, c.x + arm, c.y, pen.lineWidth, pen.glyph);
  if (plus) CanvasDrawLineRound(pen.canvas, c.x, c.y - arm, c.x, c.y + arm, pen.lineWidth, pen.glyph);
}

// An arrow panel of the tilt buttons: up (the camera rises) or down.
static void DrawArrowButton(const ortavia_context_paint::ButtonPen& pen, const jBox& cell,
                            bool up) {
  FillThreeGreyPanel(pen.canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
  const jPoint c = ortavia_context_paint::Centre(cell);
  const int32_t arm = (cell.right - cell.left + 1) / 4;
  // The chevron spans arm / 2 above and below the centre. Screen y grows downward, so the up
  // arrow's tip is the smaller y: with arm 16, tip c.y - 8 and base c.y + 8.
  const int32_t tip = up ? c.y - arm / 2 : c.y + arm / 2;
  const int32_t base = up ? c.y + arm / 2 : c.y - arm / 2;
  CanvasDrawLineRound(pen.canvas, c.x - arm, base, c.x, tip, pen.lineWidth, pen.glyph);
  CanvasDrawLineRound(pen.canvas, c.x, tip, c.x + arm, base, pen.lineWidth, pen.glyph);
}

namespace {

// What each shown button displays; DrawScreenButtons picks its painter from this.
enum class ButtonFace : uint8_t { Compass, ThreeD, Info, Menu, Quick, Finish, TiltUp, TiltDown,
                                  ZoomIn, ZoomOut, Gps };

struct ShownButton {
  ButtonFace face;
  jBox cell;
};

}  // namespace

// The on-screen buttons drawn now and their cells, in drawing order: what DrawScreenButtons
// paints and labels keep out of.
static std::vector<ShownButton> ShownButtons(OrtaviaContext& context, int32_t s, const jBox& view) {
  std::vector<ShownButton> shown;
  // While markerMode is 2 the list is empty, so no button is drawn and labels avoid none.
  if (context.markerMode.load() == 2) return shown;
  const uint32_t set = context.TouchButtons();
  const bool perspective = context.CameraOn();
  // Leaving perspective clears tiltPanel, so the tilt arrows stay hidden until something sets it
  // again.
  if (!perspective) context.tiltPanel = 0;
  auto add = [&](ButtonFace face, const jBox& cell) { shown.push_back({face, cell}); };

  // The right column's third cell holds the compass button, or else the 3D label when tilt buttons
  // are on and the camera is on.
  if ((set & kButtonCompass) != 0) {
    add(ButtonFace::Compass, ButtonCell(view, s, ButtonColumn::Right, 3));
  } else if ((set & kButtonTilt) != 0 && perspective) {
    add(ButtonFace::ThreeD, ButtonCell(view, s, ButtonColumn::Right, 3));
  }
  if ((set & kButtonInfo) != 0) {
    add(ButtonFace::Info, ButtonCell(view, s, ButtonColumn::SecondRight, 3));
  }
  // The menu column needs at least one button bit set and the hide-menu bit clear; quick and
  // finish appear only with the menu.
  if (set != 0 && (set & kButtonHideMenu) == 0) {
    add(ButtonFace::Menu, ButtonCell(view, s, ButtonColumn::Left, 1));
    if ((set & kButtonQuick) != 0) {
      add(ButtonFace::Quick, ButtonCell(view, s, ButtonColumn::Left, 2));
    }
    if ((set & kButtonFinish) != 0) {
      add(ButtonFace::Finish, ButtonCell(view, s, ButtonColumn::Left, 3));
    }
  }
  // The tilt arrows take the zoom buttons' cells, so the two pairs never show together.
  const bool tiltButtons = perspective && (set & kButtonTilt) != 0 && context.tiltPanel != 0;
  if (tiltButtons) {
    // Degrees left before kTiltTopDeg: tilt 70 gives 12 (up only), tilt 80 gives floor(2.5) = 2
    // (both), tilt 82 gives 0 (down only).
    const int room = static_cast<int>(
        std::floor(ortavia_context_paint::kTiltTopDeg - jPerspective::Instance().GetTilt()));
    if (room >= 1) add(ButtonFace::TiltUp, ButtonCell(view, s, ButtonColumn::Right, 2));
    if (room <= 3) add(ButtonFace::TiltDown, ButtonCell(view, s, ButtonColumn::Right, 1));
  } else if ((set & kButtonZoom) != 0) {
    add(ButtonFace::ZoomIn, ButtonCell(view, s, ButtonColumn::Right, 2));
    add(ButtonFace::ZoomOut, ButtonCell(view, s, ButtonColumn::Right, 1));
  }
  // The GPS button shows nothing while the view follows the position.
  if ((set & kButtonGps) != 0 &&
      (context.portSearchStep.load() != 0 || (context.GetPortState() & 1) == 0 ||
       context.GetFixState() == 2 || context.parking != 0 || context.follow.load() == 0)) {
    add(ButtonFace::Gps, CentreButtonCell(view, s));
  }
  return shown;
}

// Builds the boxes labels keep out of. It uses the same ShownButtons call as DrawScreenButtons, so
// placed labels and drawn buttons agree. The compass, the marker buttons and the navigation panel
// are added after the buttons.
std::vector<jBox> OrtaviaContext::FurnitureBoxes() {
  std::vector<jBox> boxes;
  const int32_t s = ButtonSize(PointScale());
  for (const ShownButton& button : ShownButtons(*this, s, jContext::GetViewRect())) {
    boxes.push_back(button.cell);
  }
  if (orienter != 0) boxes.push_back(CompassBox());
  // The overlay pass draws the marker buttons and the navigation panel over the finished map.
  if (markerMode.load() == kMarkerShown) {
    const MarkerButtons marker = MarkerButtonLayout();
    // A layout of size 0 adds no marker boxes.
    for (int i = 0; i < kMarkerButtonCount && marker.size > 0; ++i) boxes.push_back(marker.Rect(i));
  }
  // A negative PanelBottom() adds no navigation-panel boxes.
  if (PanelBottom() >= 0) {
    for (const jBox& box : NavigationPanelBoxes(*this)) boxes.push_back(box);
  }
  return boxes;
}

void OrtaviaContext::DrawScreenButtons(DeviceContext dc) {
  GraphicsCanvas* canvas = CanvasFromDC(dc);
  // Without a canvas nothing is drawn.
  if (canvas == nullptr) return;
  const double p = PointScale();
  const bool nightOn = IsNight();
  auto grey = [&](int level) { return nightOn ? NightColor(Grey(level)) : Grey(level); };
  const ortavia_context_paint::ButtonPen pen{
      canvas,
      dc,
      p,
      RoundToInt(ortavia_context_paint::kRadiusPoints * p),
      grey(ortavia_context_paint::kPanelTop),
      grey(ortavia_context_paint::kPanelMiddle),
      grey(ortavia_context_paint::kPanelBottom),
      nightOn ? ortavia_context_paint::kGlyphNight : ortavia_context_paint::kGlyphDay,
      RoundToInt(ortavia_context_paint::kLineWidthPoints * p)};
  // The same size FurnitureBoxes passes to ShownButtons, so the cells drawn here are the ones
  // labels avoided.
  const int32_t s = ButtonSize(p);
  for (const ShownButton& button : ShownButtons(*this, s, jContext::GetViewRect())) {
    const jBox& cell = button.cell;
    switch (button.face) {
      case ButtonFace::Compass: {
        FillThreeGreyPanel(canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
        const jPoint c = ortavia_context_paint::Centre(cell);
        SetDCTextColor(dc, pen.glyph);
        DrawText(*this, dc, c.x, c.y, ortavia_context_paint::kSymbolFace,
                 ortavia_context_paint::kCompassPoints * p, 0, kTextAlignBaselineCenter, 0, false,
                 u">", 1);
        // The compass cross is drawn 1 pixel wide, thinner than the other glyphs.
        const int32_t arm = s / 4;
        CanvasDrawLineRound(canvas, c.x - arm, c.y, c.x + arm, c.y, 1, pen.glyph);
        CanvasDrawLineRound(canvas, c.x, c.y - arm, c.x, c.y + arm, 1, pen.glyph);
        break;
      }
      case ButtonFace::ThreeD: DrawLabelButton(*this, pen, cell, u"3", u"D"); break;
      case ButtonFace::Info: DrawLabelButton(*this, pen, cell, u"I", u"nfo"); break;
      case ButtonFace::Menu: DrawLabelButton(*this, pen, cell, u"M", u"enu"); break;
      case ButtonFace::Quick: DrawLabelButton(*this, pen, cell, u"Q", u"uick"); break;
      case ButtonFace::Finish: DrawLabelButton(*this, pen, cell, u"F", u"inish"); break;
      case ButtonFace::TiltUp: DrawArrowButton(pen, cell, true); break;
      case ButtonFace::TiltDown: DrawArrowButton(pen, cell, false); break;
      case ButtonFace::ZoomIn: DrawSignButton(pen, cell, true); break;
      case ButtonFace::ZoomOut: DrawSignButton(pen, cell, false); break;
      case ButtonFace::Gps: {
        const jPoint c = ortavia_context_paint::Centre(cell);
        const uint16_t step = portSearchStep.load();
        // A non-zero portSearchStep means a port search is running. The off image is drawn on odd
        // steps only, so it blinks as each timer step counts the value down.
        if (step != 0) {
          FillThreeGreyPanel(canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
          if ((step & 1) != 0) {
            if (const platform::gdi::Dib8* image = SkinImage(ortavia_context_paint::kImageGpsOff)) {
              DrawKeyedImage(dc, *image, c.x, c.y, kButtonImageNumerator, kButtonImageDenominator);
            }
          }
        } else if ((GetPortState() & 1) == 0 || GetFixState() == 2) {
          FillThreeGreyPanel(canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
          if (const platform::gdi::Dib8* image = SkinImage(ortavia_context_paint::kImageSetGps)) {
            DrawKeyedImage(dc, *image, c.x, c.y, kButtonImageNumerator, kButtonImageDenominator);
          }
        } else if (parking != 0) {
          // The letter stays lit once the fix state is non-zero; otherwise it blinks. At 1200 ms
          // ticks, 1200 / 500 = 2 is even, so it is lit; at 1700 ms, 3 is odd, so a blank is
          // drawn.
          const bool lit =
              GetFixState() != 0 || (GetTicks() / ortavia_context_paint::kBlinkMs) % 2 == 0;
          DrawLabelButton(*this, pen, cell, lit ? u"P" : u" ", u"");
        } else {
          FillThreeGreyPanel(canvas, cell, pen.radius, pen.top, pen.middle, pen.bottom);
          // The position arrow: a chevron pointing up.
          const int32_t arm = s / 4;
          CanvasDrawLineRound(canvas, c.x - arm, c.y + arm, c.x, c.y - arm, pen.lineWidth,
                              pen.glyph);
          CanvasDrawLineRound(canvas, c.x, c.y - arm, c.x + arm, c.y + arm, pen.lineWidth,
                              pen.glyph);
        }
        break;
      }
    }
  }
}

// Loads each slot's image at most once: m_imageTried stops a failed load from being retried on
// every paint. The window's screen size, or the buffer size when there is no window, is passed
// through UsesDoubleImages to LoadSkinImage.
const platform::gdi::Dib8* OrtaviaContext::SkinImage(int index) {
  static constexpr std::u16string_view kNames[] = {
      u"cm_start", u"cm_finish", u"cm_addbookmark", u"cm_point",
      u"cm_delpoint", u"cm_info", u"set_gps", u"functions_GPS_off"};
  if (index < 0 || index >= static_cast<int>(m_images.size())) return nullptr;
  if (!m_imageTried[index]) {
    m_imageTried[index] = true;
    int32_t width = BufferWidth();
    int32_t height = BufferHeight();
    if (Window() != nullptr) {
      width = Window()->ScreenWidth();
      height = Window()->ScreenHeight();
    }
    m_images[index] = LoadSkinImage(GetModulePath(u"LangPack.rsr"), kNames[index],
                                    UsesDoubleImages(width, height));
  }
  return m_images[index].get();
}

void OrtaviaContext::PaintBackBuffer(DeviceContext dc, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
  if (follow.load() != 0) follow.store(1);
  // Draws into canvas 0's DC when that canvas exists, otherwise into the given dc.
  DeviceContext target = Canvas(0) != nullptr ? CanvasGetDC(Canvas(0)) : dc;
  if (target == nullptr) return;
  // The box is inclusive: x 0 with width 480 gives right 479.
  const jBox rect{x, y, x + width - 1, y + height - 1};
  // Labels keep out of what is drawn over the map next.
  screenFurniture = drawingHold.load() != 0 ? std::vector<jBox>{} : FurnitureBoxes();
  labelsClearOfScaleBar = drawingHold.load() == 0;
  DrawView(target, rect.left, rect.top, rect.right, rect.bottom);
  DrawShownRoadGraph(*this, target, rect);
  // The saved routes are drawn by the map pass and the GPS cursor over the finished frame.
}

// Paints the buttons, then the scale bar, then the compass, each over the finished map and over
// what came before it.
void OrtaviaContext::PaintFurniture(DeviceContext dc) {
  // The start-up drawing shows the map alone under the start menu.
  if (dc == nullptr || drawingHold.load() != 0) return;
  DrawScreenButtons(dc);
  DrawScaleBar(*this, dc);
  if (orienter != 0) DrawCompass(dc);
}

}  // namespace shell
