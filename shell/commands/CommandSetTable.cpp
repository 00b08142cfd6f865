// The document's command table: each command id with its handler and its update rule.
#include "engine/core/jContextLock.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/ShellServices.h"
#include "shell/commands/CommandIds.h"
#include "shell/commands/CommandSet.h"
#include "shell/context/OrtaviaContext.h"
#include "shell/doc/OrtaviaDoc.h"
#include "shell/commands/RouteListing.h"
#include "host/DeviceDependent.h"
#include "ui/screens/routes/RoutesDialogs.h"
#include "ui/screens/menu/MenuScreens.h"

namespace shell {

namespace {
using platform::fw::CmdUI;

// The skinned menu that kCmdSettings opens through OpenNamedMenu; kSearchMenu is the one kCmdFind
// opens.
constexpr char16_t kSettingsMenu[] = u"settings1";
constexpr char16_t kSearchMenu[] = u"search";

// A nonzero overviewFlag answers at once, without the lock; otherwise the current chart set is
// resolved under the map-data lock, which stays held until return, and the overview needs that set
// to have a base chart.
bool HasOverview(OrtaviaContext& c) {
  if (c.overviewFlag.load() != 0) return true;
  jContextLock maps(c, &jContext::LockMapData);
  jChartSet* mapSet = jChartSet::Of(c.CurrentChartSet());
  return mapSet != nullptr && mapSet->BaseChart() != nullptr;
}

// Used both by the whole-menu pass and by the kCmdTrafficUpdate update rule, so the two agree: it
// needs a context, a nonzero report interval, a non-empty login and no update in progress.
bool TrafficUsable(OrtaviaDoc& doc) {
  OrtaviaContext* c = doc.Context();
  return c != nullptr && c->reportInterval.load() != 0 && !doc.login.empty() && !doc.UpdateBusy();
}

// Every redraw in this file invalidates with 1.
void Redraw(OrtaviaContext& c) { c.Invalidate(1); }
}  // namespace

// Sets the same enable and check states as the update rules below, but for the whole menu at once,
// computing RouteExists and RouteEditing a single time. Without a context it returns and leaves
// every item as it was, where a rule would grey its item.
void UpdateWholeMenu(OrtaviaDoc& doc, platform::fw::Menu& menu) {
  OrtaviaContext* c = doc.Context();
  if (c == nullptr) return;
  const bool route = RouteExists(*c);
  const bool editing = RouteEditing(*c);
  // These four items follow only whether a route exists.
  for (uint32_t id : {kCmdRemoveRoute, kCmdRouteOverview, kCmdSaveRoute, kCmdLegend}) {
    menu.EnableItem(id, route);
  }
  // Editing stays enabled while a route is being drawn, even before a route exists.
  menu.EnableItem(kCmdEditRoute, editing || route);
  menu.EnableItem(kCmdJams, !AnyMapMarked(*c));
  menu.CheckItem(kCmdJams, c->jamsApplied != 0);
  menu.EnableItem(kCmdTrafficUpdate, TrafficUsable(doc));
  menu.EnableItem(kCmdRemovePoint, RemovablePointCount(*c) > 0);
  // The stylus-select check is on when StylusSelect() returns 0.
  menu.CheckItem(kCmdStylusSelect, c->StylusSelect() == 0);
  // Plan view and perspective test the same comparison with opposite results, so exactly one of
  // them is checked.
  menu.CheckItem(kCmdPlanView, c->viewMode == kViewPlan);
  menu.CheckItem(kCmdPerspective, c->viewMode != kViewPlan);
  menu.EnableItem(kCmdSmsSendGreyed, false);
  menu.EnableItem(kCmdSmsReceived, false);
}

// Handlers and rules capture the document pointer d, so the document has to outlive these
// registrations. The context is looked up again on each call rather than once at registration,
// because Context() can return null.
void RegisterDocumentCommands(OrtaviaDoc& doc) {
  OrtaviaDoc* d = &doc;
  auto ctx = [d]() -> OrtaviaContext* { return d->Context(); };
  // Runs body with the context; nothing without one.
  auto with = [ctx](auto body) {
    // The wrapped command does nothing when there is no context.
    return [ctx, body]() {
      if (OrtaviaContext* c = ctx()) body(*c);
    };
  };
  // Without a context the item is greyed and body is not called, so every rule body may assume a
  // context.
  auto rule = [ctx](auto body) {
    return [ctx, body](CmdUI& ui) {
      OrtaviaContext* c = ctx();
      if (c == nullptr) {
        ui.Enable(false);
        return;
      }
      body(*c, ui);
    };
  };

  // Handlers written directly on d, rather than through with(), deal with a missing context
  // themselves or do not need one.
  doc.OnCommandId(kCmdOpenMaps, [d] { d->OpenMaps(); });
  doc.OnCommandId(kCmdOverview, with([](OrtaviaContext& c) {
                    c.ShowWholeMap();
                    Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.Enable(HasOverview(c)); }));
  // The frame closes; the document only keeps the menu up to date.
  doc.OnCommandId(kCmdExit, nullptr, [](CmdUI& ui) { ui.Enable(true); });
  // A redraw follows only when ZoomIn returns true, and likewise for ZoomOut.
  doc.OnCommandId(kCmdZoomIn, with([](OrtaviaContext& c) {
                    if (c.ZoomIn()) Redraw(c);
                  }));
  doc.OnCommandId(kCmdZoomOut, with([](OrtaviaContext& c) {
                    if (c.ZoomOut()) Redraw(c);
                  }));
  // keyMode 0 is the scroll mode. Each of these two commands returns early when its mode is
  // already set, so repeating it causes no redraw.
  doc.OnCommandId(kCmdScrollKeys, with([](OrtaviaContext& c) {
                    if (c.keyMode == 0) return;
                    c.LeaveZoomKeys();
                    Redraw(c);
                  }));
  doc.OnCommandId(kCmdZoomKeys, with([](OrtaviaContext& c) {
                    if (c.keyMode != 0) return;
                    c.EnterZoomKeys();
                    Redraw(c);
                  }));
  // One toggle serves both stylus commands: it sets 1 when the value is 0, and 0 for any other
  // value. kCmdStylusPan gets no update rule of its own.
  auto toggleStylus = with([](OrtaviaContext& c) { c.SetStylusSelect(c.StylusSelect() != 0 ? 0 : 1); });
  doc.OnCommandId(kCmdStylusSelect, toggleStylus,
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.StylusSelect() == 0); }));
  doc.OnCommandId(kCmdStylusPan, toggleStylus);
  doc.OnCommandId(kCmdStepBack, with([](OrtaviaContext& c) {
                    if (c.ViewBack()) Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) {
                    // The GPS thread's moves add to the history meanwhile.
                    jContextLock view(c, &jContext::LockView);
                    ui.Enable(c.HasViewHistory());
                  }));
  // PresetScale turns each id in the range into its scale. The redraw happens only when SetScale
  // returns true.
  doc.OnCommandRange(kCmdFirstScale, kCmdLastScale, [ctx](uint32_t id) {
    OrtaviaContext* c = ctx();
    if (c != nullptr && c->SetScale(PresetScale(id))) Redraw(*c);
  });
  // The check is on whenever GetRotation() is anything but exactly 0.0.
  doc.OnCommandId(kCmdNorthUp, [d] { OrientNorth(*d); },
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.GetRotation() != 0.0); }));
  // One rule shared by route overview, remove route and save route.
  auto needsRoute = rule([](OrtaviaContext& c, CmdUI& ui) { ui.Enable(RouteExists(c)); });
  doc.OnCommandId(kCmdRouteOverview, with([](OrtaviaContext& c) {
                    // The handler checks again and does not rely on its item being greyed.
                    if (!RouteExists(c)) return;
                    c.SetFollowPosition(c.follow.load(), 0);
                    if (c.FitViewToRoute() != 0) Redraw(c);
                  }),
                  needsRoute);
  // Clears the route, then its drawn line, then the remembered file name, and redraws last.
  doc.OnCommandId(kCmdRemoveRoute, [d] {
    OrtaviaContext* c = d->Context();
    if (c == nullptr || !RouteExists(*c)) return;
    c->ClearRoute();
    c->ClearRouteLine(1);
    d->routeFileName.clear();
    Redraw(*c);
  }, needsRoute);
  doc.OnCommandId(kCmdSaveRoute, [d] { d->SaveRouteFile(); }, needsRoute);
  doc.OnCommandId(
      kCmdEditRoute, [d] { EditRoute(*d); },
      rule([](OrtaviaContext& c, CmdUI& ui) { ui.Enable(RouteEditing(c) || RouteExists(c)); }));
  // The back buffer is cleared before the legend is shown, and the redraw comes after it.
  doc.OnCommandId(kCmdLegend, [d] {
    OrtaviaContext* c = d->Context();
    if (c == nullptr) return;
    c->ClearBackBuffer();
    ShowLegend(*d, 0);
    Redraw(*c);
  }, rule([](OrtaviaContext& c, CmdUI& ui) { ui.Enable(RouteExists(c) && !RouteEditing(c)); }));
  // Always enabled, even without a context.
  doc.OnCommandId(kCmdLoadRoute, [d] { ListRoutes(*d); }, [](CmdUI& ui) { ui.Enable(true); });
  // Checked while the port is open or while a port search is still running.
  doc.OnCommandId(kCmdGps, [d] { d->ToggleGps(); }, rule([](OrtaviaContext& c, CmdUI& ui) {
                    ui.SetCheck(c.GetPortState() != 0 || c.PortSearchRunning());
                  }));
  doc.OnCommandId(kCmdShowPosition, [d] { d->ConnectGps(); },
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.follow.load() != 0); }));
  doc.OnCommandId(kCmdAutoZoom, with([](OrtaviaContext& c) {
                    c.SetAutoZoom(c.autoZoom != 0 ? 0 : 1);
                    Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.autoZoom != 0); }));
  // Greyed while any map is marked; the check follows jamsApplied.
  doc.OnCommandId(kCmdJams, [d] { ToggleJams(*d); }, rule([](OrtaviaContext& c, CmdUI& ui) {
                    ui.Enable(!AnyMapMarked(c));
                    ui.SetCheck(c.jamsApplied != 0);
                  }));
  doc.OnCommandId(kCmdSettings, [d] { d->OpenNamedMenu(kSettingsMenu); });
  doc.OnCommandId(kCmdFind, [d] { d->OpenNamedMenu(kSearchMenu); }, [](CmdUI& ui) { ui.Enable(true); });
  // The inner scope releases the map-data lock before highlightObject, repaint and Redraw are
  // touched.
  doc.OnCommandId(kCmdHighlightOff, with([](OrtaviaContext& c) {
                    {
                      jContextLock maps(c, &jContext::LockMapData);
                      c.ClearFoundPoints();
                    }
                    c.highlightObject = 0;
                    c.repaint = 1;
                    Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) {
                    // Takes the same lock to read the found points. The item is enabled when there
                    // are found points or a highlighted or selected object.
                    jContextLock maps(c, &jContext::LockMapData);
                    ui.Enable(!c.FoundPoints().IsEmpty() || c.highlightObject != 0 ||
                              c.selectedObject != 0);
                  }));
  doc.OnCommandId(kCmdBookmarks, [d] { d->OpenBookmarks(); }, rule([](OrtaviaContext& c, CmdUI& ui) {
                    jContextLock maps(c, &jContext::LockMapData);
                    ui.Enable(!c.Bookmarks().IsEmpty());
                  }));
  doc.OnCommandId(kCmdTrafficUpdate, [d] { d->RefreshJamsNow(); },
                  [d](CmdUI& ui) { ui.Enable(TrafficUsable(*d)); });
  doc.OnCommandId(kCmdFullScreen, [d] { ToggleFullScreen(*d); },
                  [d](CmdUI& ui) { ui.SetCheck(FrameFullScreen(*d)); });
  doc.OnCommandId(kCmdNightPalette, with([](OrtaviaContext& c) {
                    // The new value is read from IsNight() before anything changes. The menu
                    // palette is reapplied before the redraw.
                    const bool night = !c.IsNight();
                    c.SetNightPalette(night ? 1 : 0);
                    screens::ApplyMenuPalette();
                    Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.IsNight()); }));
  doc.OnCommandId(kCmdPlanView, with([](OrtaviaContext& c) {
                    c.SetViewMode(kViewPlan);
                    c.repaint = 1;
                    Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.viewMode == kViewPlan); }));
  doc.OnCommandId(kCmdPerspective, with([](OrtaviaContext& c) {
                    // Perspective restores startupViewMode rather than a fixed mode, so both of
                    // these handlers force a repaint.
                    c.SetViewMode(c.startupViewMode);
                    c.repaint = 1;
                    Redraw(c);
                  }),
                  rule([](OrtaviaContext& c, CmdUI& ui) { ui.SetCheck(c.viewMode != kViewPlan); }));
  doc.OnCommandId(kCmdRemovePoint, [d] { RemovePoint(*d); }, rule([](OrtaviaContext& c, CmdUI& ui) {
                    // While a route is being edited, a point is removable only above two points:
                    // with 3 the item is enabled, with 2 it is greyed. Outside editing, one point
                    // is enough.
                    ui.Enable(RemovablePointCount(c) > (RouteEditing(c) ? 2 : 0));
                  }));
  doc.OnCommandId(kCmdOpenLink, [d] { d->OpenLinkAddress(); });
  // The "SMS" items do nothing; two of them are always greyed.
  doc.OnCommandId(kCmdSmsSend, [] {});
  doc.OnCommandId(kCmdSmsSendGreyed, [] {}, [](CmdUI& ui) { ui.Enable(false); });
  doc.OnCommandId(kCmdSmsReceived, [] {}, [](CmdUI& ui) { ui.Enable(false); });
  // No update rule; the handler beeps.
  doc.OnCommandId(kCmdBeep, [] { platform::Beep(platform::kBeepExclamation); });
}

}  // namespace shell
