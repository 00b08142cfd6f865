// The overlay pass over a finished frame and the marker buttons, the map's context menu shown
// while a tap marker stands on the map; also where the navigation panel ends and how map texts
// are converted for the interface language.
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/graphics/gradients.h"
#include "engine/graphics/primitives.h"
#include "engine/core/jHelpers.h"
#include "engine/draw/jMapPass.h"
#include "engine/draw/labels/jMapSymbols.h"
#include "engine/draw/labels/jMapText.h"
#include "engine/draw/panel/jNavigationPanel.h"
#include "engine/draw/panel/jPanelGeometry.h"
#include "engine/draw/polylines/jRunDrawing.h"
#include "engine/draw/panel/jStatusBlock.h"
#include "engine/map/chart/jChartSet.h"
#include "engine/map/chart/jUpdatableChart.h"
#include "platform/fw/display/PresentTarget.h"
#include "platform/Text.h"
#include "platform/gdi/Dib8.h"
#include "shell/view/ButtonPainting.h"
#include "shell/context/ContextStrings.h"
#include "shell/view/MapButtonLayout.h"
#include "shell/context/OrtaviaContext.h"
#include "ui/toolkit/skin/InterfaceText.h"
#include "host/DeviceDependent.h"
#include "ui/toolkit/skin/LangManager.h"

namespace shell {

namespace {

// Highlighted object: a red line of 3 points.
constexpr double kHighlightPoints = 3.0;
constexpr ColorRef kRed = 0x0000FF;
constexpr ColorRef kDarkRed = 0x000080;
// Search indicator: five bars of 4 points, 1 pixel apart, 3 pixels in from the right edge and 2
// up from the bottom.
constexpr double kBarPoints = 4.0;
constexpr int kBarCount = 5;
constexpr int32_t kBarRightInsetPx = 3;
constexpr int32_t kBarBottomInsetPx = 2;
constexpr int kBarPattern[] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 1};
constexpr int kBarPatternLength = 10;
// Turn slide-show caption.
constexpr double kCaptionPoints = 12.0;
constexpr int kCaptionNightGrey = 160;
// Marker buttons.
constexpr double kOuterRadiusPoints = 5.0;
constexpr double kInnerRadiusPoints = 3.0;
constexpr double kLabelPoints = 9.0;
constexpr int kLightGrey = 192;
constexpr int kMidGrey = 128;
constexpr int kDarkGrey = 64;
constexpr int kNearWhite = 224;
constexpr int kLabelNightGrey = 160;
// The image sits in the upper three fifths of a button, the label panel below.
constexpr int kImageFifths = 3;
// The panel's manoeuvre area in units (the view's hit code 11): its lower edge.
constexpr double kPanelAreaBottomUnits = 48.0;
constexpr double kColumnAreaBottomUnits = 70.0;

constexpr const char16_t* kMarkerLabels[kMarkerButtonCount] = {
    u"@cm_start", u"@cm_finish", u"@cm_addbookmark", u"@cm_point", u"@cm_delpoint", u"@cm_info"};
constexpr char16_t kInsertPointLabel[] = u"@cm_inspoint";

// The indicator's animation: one step per drawing, shared by every context.
std::atomic<uint32_t> g_searchAnimation{0};

}  // namespace

void OrtaviaContext::ShowOverlays(DeviceContext dc, int32_t /*x*/, int32_t /*y*/,
                                  int32_t /*width*/, int32_t /*height*/) {
  // The route ends and the status bar's signal indicator first. The saved routes, the scale bar
  // and the compass are in the map image already; the rubber band is drawn by the GPS level
  // over the frame.
  DeviceContext targetDc = BeginOverlays(dc);
  if (targetDc == nullptr) return;
  const jBox view = jContext::GetViewRect();
  DrawHighlight(targetDc);
  // The drawing context's markers (route points, flags) are part of the map pass; the
  // perspective camera has no indicator of its own in this drawing.
  // The search's bars only while the port tried has delivered nothing: once it does, the
  // signal bars tell the fix, and the two must not be drawn over each other.
  if (portSearchStep.load() != 0 && GetFixState() == 2) DrawSearchIndicator(targetDc);
  DrawCarOutsidePanel(targetDc, view);
  if (slideShow == 0) {
    DrawStatusBlock(*this, targetDc);
    // The position the view shows (the tap marker), then its buttons.
    DrawGpsCursor(targetDc);
    DrawAppOverlays(targetDc);
  } else {
    // The turn slide-show has its caption instead of the status block and the marker buttons.
    DrawSlideShowCaption(targetDc);
    DrawGpsCursor(targetDc);
  }
  DrawBusyIndicator(targetDc);
}

// The car clipped to the map's area: in the frame before the view moves onto the car, a car
// under the navigation panel must not cover the panel's texts.
void OrtaviaContext::DrawCarOutsidePanel(DeviceContext dc, const jBox& view) {
  GraphicsCanvas* canvas = GetCanvas(dc);
  std::vector<jBox> panel;
  if (canvas != nullptr && canvas->clipMask != nullptr && PanelBottom() >= 0) {
    panel = NavigationPanelBoxes(*this);
  }
  const uint32_t clipWas = canvas != nullptr ? canvas->clipEnabled : 0;
  if (!panel.empty()) {
    // Everything open but the panel's boxes (inclusive, so each path ends a pixel beyond).
    CanvasResetClipMask(canvas, 1);
    CanvasBeginPath(canvas);
    for (const jBox& box : panel) {
      CanvasPathRectF(canvas, box.left, box.top, box.right + 1.0, box.bottom + 1.0);
    }
    CanvasClipToPath(canvas, 0);
    CanvasEnableClipMask(canvas, 1);
  }
  ::DrawGpsCursor(*this, dc, view.left, view.top, view.right, view.bottom);
  if (!panel.empty()) {
    CanvasResetClipMask(canvas, 1);
    CanvasEnableClipMask(canvas, static_cast<int>(clipWas));
  }
}

void OrtaviaContext::DrawHighlight(DeviceContext dc) {
  const int32_t index = highlightObject;
  if (index == 0) return;
  highlightObject = 0;
  jChartSet* mapSet = jChartSet::Of(CurrentChartSet());
  jUpdatableChart* chart = mapSet != nullptr ? mapSet->BaseChart() : nullptr;
  GraphicsCanvas* canvas = CanvasFromDC(dc);
  if (chart == nullptr || chart->Transform() == nullptr || canvas == nullptr) return;
  CanvasSetColor(canvas, kRed);
  CanvasSetPenWidth(canvas, RoundToInt(kHighlightPoints * PointScale()));
  DrawObjectPolyline(*this, dc, *chart->Transform(), *chart, static_cast<uint32_t>(index));
}

void OrtaviaContext::DrawSearchIndicator(DeviceContext dc) {
  GraphicsCanvas* canvas = CanvasFromDC(dc);
  if (canvas == nullptr) return;
  const jBox view = jContext::GetViewRect();
  const int32_t b = RoundToInt(kBarPoints * PointScale());
  if (b <= 0) return;
  const uint32_t counter = g_searchAnimation.fetch_add(1);
  const int n = kBarPattern[(counter + 1) % kBarPatternLength];
  const ColorRef red = IsNight() ? kDarkRed : kRed;
  const ColorRef panel = IsNight() ? NightColor(Grey(kLightGrey)) : Grey(kLightGrey);
  const int32_t raise = b / 2 > 3 ? b / 2 - 3 : 0;
  const int32_t bottom = view.bottom - kBarBottomInsetPx - raise;
  const int32_t right = view.right - kBarRightInsetPx;
  const int32_t firstLeft = right - (kBarCount * b + (kBarCount - 1)) + 1;
  for (int i = 0; i < kBarCount; ++i) {
    const int32_t left = firstLeft + i * (b + 1);
    const jBox bar{left, bottom - (i + 1) * b + 1, left + b - 1, bottom};
    CanvasFillRectR(canvas, &bar, panel);
    // The n rightmost bars are outlined, the others filled.
    if (i >= kBarCount - n) {
      CanvasFrameRectR(canvas, &bar, red);
    } else {
      CanvasFillRectR(canvas, &bar, red);
    }
  }
}

void OrtaviaContext::DrawSlideShowCaption(DeviceContext dc) {
  const jBox view = jContext::GetViewRect();
  const std::u16string text = toolkit::FormatInterfaceText(
      u"@slideshow_caption", platform::Utf8ToUtf16(std::to_string(slideShow)));
  const bool nightOn = IsNight();
  SetDCTextColor(dc, nightOn ? Grey(kCaptionNightGrey) : Grey(255));
  DrawText(*this, dc, (view.left + view.right + 1) / 2, view.top, kOverlayFace,
           kCaptionPoints * PointScale(), 0, kTextAlignCenter, kTextFlagHalo, false, text.c_str(),
           static_cast<int32_t>(text.size()), 0);
}

void OrtaviaContext::DrawMarkerButtons(DeviceContext dc) {
  const int16_t mode = markerMode.load();
  if (mode == 1) markerMode.store(0);
  if (mode != 2) return;
  GraphicsCanvas* canvas = CanvasFromDC(dc);
  if (canvas == nullptr) return;

  const double u = PointScale();
  const int outer = RoundToInt(kOuterRadiusPoints * u);
  const int inner = RoundToInt(kInnerRadiusPoints * u);
  const bool nightOn = IsNight();
  auto grey = [&](int level) { return nightOn ? NightColor(Grey(level)) : Grey(level); };
  const ColorRef light = grey(kLightGrey);
  const ColorRef mid = grey(kMidGrey);
  const ColorRef dark = grey(kDarkGrey);
  const ColorRef white = grey(kNearWhite);
  const ColorRef textColour = nightOn ? Grey(kLabelNightGrey) : 0;
  const int alpha = std::clamp<int>(statusCanvasValue, 0, 256);

  const MarkerButtons buttons = MarkerButtonLayout();
  if (buttons.size <= 0) return;
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  SetDCTextColor(dc, textColour);
  for (int i = 0; i < kMarkerButtonCount; ++i) {
    const jBox r = buttons.Rect(i);
    const int32_t half = r.top + (r.bottom - r.top + 1) / 2;
    // One translucent light grey shape, then the lower half darkened towards grey by a second
    // layer whose weight grows from nothing: no row is blended twice at full weight, so no
    // seam shows where the halves meet.
    CanvasFillRoundRectAlpha(canvas, r.left, r.top, r.right, r.bottom, outer, light, alpha);
    CanvasGradientRoundRectAlphaV(canvas, r.left, std::max(r.top, half - outer), r.right,
                                  r.bottom, outer, mid, mid, 0, alpha);
    CanvasFrameRoundRect(canvas, r.left, r.top, r.right, r.bottom, outer, dark);

    const int32_t height = r.bottom - r.top + 1;
    const jBox panel{r.left + buttons.margin, r.top + height * kImageFifths / 5,
                     r.right - buttons.margin, r.bottom - buttons.margin};
    if (panel.right > panel.left && panel.bottom > panel.top) {
      CanvasFillRoundRectAlpha(canvas, panel.left, panel.top, panel.right, panel.bottom, inner,
                               white, alpha);
      CanvasFrameRoundRect(canvas, panel.left, panel.top, panel.right, panel.bottom, inner, dark);
    }

    const char16_t* key = (i == 3 && routePointInsert != 0) ? kInsertPointLabel : kMarkerLabels[i];
    const std::u16string label = lang->GetText(key);
    const size_t blank = label.find(u' ');
    const std::u16string first = label.substr(0, blank);
    const std::u16string secondLine = blank == std::u16string::npos ? u"" : label.substr(blank + 1);
    const int32_t cx = (r.left + r.right + 1) / 2;
    const double size = kLabelPoints * u;
    DrawText(*this, dc, cx, panel.top, kOverlayFace, size, 0, kTextAlignCenter, 0, false,
             first.c_str(), static_cast<int32_t>(first.size()));
    if (!secondLine.empty()) {
      DrawText(*this, dc, cx, panel.bottom, kOverlayFace, size, 0, kTextAlignBottomCenter, 0, false,
               secondLine.c_str(), static_cast<int32_t>(secondLine.size()));
    }

    if (const platform::gdi::Dib8* image = SkinImage(i)) {
      DrawKeyedImage(dc, *image, cx, r.top + height * kImageFifths / 10, kButtonImageNumerator,
                     kButtonImageDenominator);
    }
  }
}

MarkerButtons OrtaviaContext::MarkerButtonLayout() {
  const jBox view = jContext::GetViewRect();
  int32_t screenWidth = view.right - view.left + 1;
  int32_t screenHeight = view.bottom - view.top + 1;
  if (Window() != nullptr) {
    screenWidth = Window()->ScreenWidth();
    screenHeight = Window()->ScreenHeight();
  }
  return GetMarkerButtons(view, screenWidth, screenHeight);
}

int32_t OrtaviaContext::PanelBottom() const {
  if (overviewFlag.load() != 0) return -1;
  // A road route followed shows the panel too. The snapshot only takes the context's locks,
  // which change nothing the context shows.
  if (routeLineActive == 0 &&
      !NavigationPanelShown(TakeGuidanceSnapshot(const_cast<OrtaviaContext&>(*this)))) {
    return -1;
  }
  jBox rect;
  double k = 0.0;
  GetPanelScale(*this, rect, k);
  const double units =
      navPanStyle == kNavPanelColumnStyle ? kColumnAreaBottomUnits : kPanelAreaBottomUnits;
  return rect.top + RoundToInt(units * k);
}

}  // namespace shell
