/*
 * Runs the saved-routes dialog without a window. Each DoModal counts a run and returns the
 * installed answer, or Cancel (2) when none is set. ShowRoutesDialog ignores that result.
 */
#include "ui/screens/RouteDlgStandIn.h"

namespace screens {

namespace {
constexpr int kDialogCancel = 2;
int g_runs = 0;
}  // namespace

CRouteDlg::CRouteDlg(void*) {}

int CRouteDlg::DoModal() {
  ++g_runs;
  return RouteDlgAnswer() ? RouteDlgAnswer()(*this) : kDialogCancel;
}

std::function<int(CRouteDlg&)>& RouteDlgAnswer() {
  static std::function<int(CRouteDlg&)> answer;
  return answer;
}

int RouteDlgRuns() { return g_runs; }

void ShowRoutesDialog(int /*codePage*/) {
  CRouteDlg dialog;
  dialog.DoModal();
}

}  // namespace screens
