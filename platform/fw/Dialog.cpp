/*
 * Builds and runs dialogs from templates. DoModal creates the dialog window, then turns each
 * template entry into a standard control or a self-painting DialogItem, then calls OnInitDialog.
 * After that it runs the application's modal loop, unless the dialog already ended during
 * initialisation. Push-button items post their id as a command to the dialog, and OnCommand turns
 * ids 1 and 2 into OnOK and OnCancel. Teardown always removes the controls before the dialog
 * window, then gives the focus back to whatever held it before. Control text uses one shared font
 * whose height follows a process-wide scale.
 */
#include "platform/fw/Dialog.h"

#include <atomic>
#include <mutex>

#include "platform/fw/Application.h"
#include "platform/fw/controls/CheckBoxControl.h"
#include "platform/fw/controls/EditControl.h"
#include "platform/fw/controls/ListBoxControl.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/SysColor.h"

namespace platform::fw {
namespace {

constexpr int32_t kControlFontHeightPx = -12;
std::atomic<double> g_dialogFontScale{1.0};

std::unique_ptr<Window> MakeStandardControl(const DialogControl& c) {
  switch (c.kind) {
    case ControlKind::Edit: return std::make_unique<EditControl>(c.id);
    case ControlKind::CheckBox: return std::make_unique<CheckBoxControl>(c.id);
    case ControlKind::ListBox: return std::make_unique<ListBoxControl>(c.id);
    default: return nullptr;
  }
}

}  // namespace

void SetDialogFontScale(double scale) { g_dialogFontScale = scale > 0.0 ? scale : 1.0; }

int32_t ScaledDialogFontHeight(int32_t heightPx) {
  const double scaled = heightPx * g_dialogFontScale.load();
  // Rounds half away from zero. At scale 1.5, -12 gives -18.0, then -18.5, which truncates to -18.
  // At scale 1.3 it gives -15.6, then -16.1, which truncates to -16.
  return static_cast<int32_t>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
}

std::shared_ptr<gdi::Font> DialogControlFont() {
  // Made again only when the scale changed.
  static std::mutex mutex;
  // Kept to the end of the process: a font must not outlive the font library at exit.
  static auto& font = *new std::shared_ptr<gdi::Font>();
  const int32_t height = ScaledDialogFontHeight(kControlFontHeightPx);
  // The height is computed before locking. The lock guards only the shared pointer, which callers
  // on other threads may read or replace.
  std::lock_guard lock(mutex);
  // A rebuilt font replaces the shared one, but callers still holding the previous shared_ptr keep
  // that font alive until they drop it.
  if (font == nullptr || font->Spec().height != height) {
    font = gdi::Font::Create(gdi::FontSpec{u"Tahoma", height});
  }
  return font;
}

DialogItem::DialogItem(Dialog& dialog, const DialogControl& control)
    : m_dialog(dialog), m_id(control.id), m_kind(control.kind) {}

DialogItem::~DialogItem() { Destroy(); }

void DialogItem::SetText(std::u16string_view text) {
  SetTitle(text);
  Invalidate();
}

void DialogItem::OnPaint(gdi::Dc& dc) {
  const gdi::Rect r = ClientRect();
  dc.SelectFont(DialogControlFont());
  dc.SetBkMode(gdi::BkMode::Transparent);
  dc.SetTextColor(gdi::GetSysColor(8));
  gdi::Rect text = r;
  switch (m_kind) {
    case ControlKind::Button:
      gdi::FillRect(dc, r, m_pressed ? gdi::GetSysColor(16) : gdi::GetSysColor(gdi::kColorBtnFace));
      gdi::FrameRect(dc, r, 0x000000);
      gdi::DrawText(dc, Title(), text, gdi::kDtCenter | gdi::kDtVCenter | gdi::kDtSingleLine);
      break;
    case ControlKind::Edit:
      gdi::FillRect(dc, r, 0xFFFFFF);
      gdi::FrameRect(dc, r, 0x000000);
      text.left += 2;
      gdi::DrawText(dc, Title(), text, gdi::kDtVCenter | gdi::kDtSingleLine | gdi::kDtNoPrefix);
      break;
    default:
      // Static items and any other kind besides button and edit take their background from the
      // dialog's hook, so a subclass can recolour them.
      gdi::FillRect(dc, r, m_dialog.OnCtlColorStatic(*this));
      gdi::DrawText(dc, Title(), text, gdi::kDtWordBreak);
      break;
  }
}

// Only push buttons react. Capture makes the release reach this item even after the pointer has
// left it.
void DialogItem::OnPointerDown(int32_t, int32_t) {
  if (m_kind != ControlKind::Button) return;
  m_pressed = true;
  SetCapture();
  Invalidate();
}

void DialogItem::OnPointerUp(int32_t x, int32_t y) {
  if (m_kind != ControlKind::Button || !m_pressed) return;
  m_pressed = false;
  ReleaseCapture();
  Invalidate();
  // The command fires only when the release lands inside the button, so dragging off cancels the
  // click. It is posted, not called, so the dialog handles it later from the loop's posted-message
  // step.
  if (ClientRect().Contains(x, y)) m_dialog.PostMessage(kWmCommand, m_id, 0);
}

Dialog::Dialog(const DialogTemplate& dialogTemplate, Window* parent)
    : m_template(dialogTemplate), m_parentWindow(parent) {}

Dialog::~Dialog() {
  // Items hold a reference to the dialog, so they are destroyed while the dialog object is still
  // whole.
  m_controls.clear();
  m_items.clear();
  Destroy();
}

int Dialog::DoModal() {
  Application* app = Application::Current();
  // -1 also when the dialog window already exists, for example when DoModal is called again while
  // it runs.
  if (app == nullptr || IsCreated()) return -1;
  // The window that had the keys gets them back when the dialog is gone, as the owner's
  // activation restores its focused child.
  const uint32_t focusBefore = app->FocusWindow() != nullptr ? app->FocusWindow()->Handle() : 0;
  if (!Create(nullptr, m_template.rect, m_template.caption)) return -1;
  for (const DialogControl& c : m_template.controls) {
    // A standard control that fails to create is dropped; it does not fall back to a DialogItem.
    if (auto control = MakeStandardControl(c)) {
      if (control->Create(this, c.rect, c.text)) m_controls.emplace_back(c.id, std::move(control));
      continue;
    }
    auto item = std::make_unique<DialogItem>(*this, c);
    if (!item->Create(this, c.rect, c.text)) continue;
    m_items.push_back(std::move(item));
  }
  m_endedEarly = false;
  // While this flag is set, EndDialog records its result for DoModal, because RunModal has not
  // started yet.
  m_initialising = true;
  // When OnInitDialog returns false, the focus stays wherever the override put it.
  if (OnInitDialog()) SetFocus();
  m_initialising = false;
  // An early end skips the modal loop entirely and returns the recorded result.
  const int result = m_endedEarly ? m_earlyResult : app->RunModal(*this);
  m_controls.clear();
  m_items.clear();
  Destroy();
  // Runs after Destroy. A handle of 0, or one whose window is gone, leaves the focus unchanged.
  app->RestoreFocus(focusBefore);
  return result;
}

void Dialog::EndDialog(int result) {
  // No modal loop runs yet to take the result.
  if (m_initialising && !m_endedEarly) {
    m_endedEarly = true;
    m_earlyResult = result;
  }
  if (Application* app = Application::Current()) app->EndModal(*this, result);
}

bool Dialog::OnInitDialog() { return true; }

gdi::ColorRef Dialog::OnCtlColorStatic(DialogItem&) {
  return gdi::GetSysColor(gdi::kColorBtnFace);
}

DialogItem* Dialog::GetDlgItem(uint32_t id) const {
  for (const auto& item : m_items) {
    if (item->Id() == id) return item.get();
  }
  return nullptr;
}

Window* Dialog::GetControl(uint32_t id) const {
  // DialogItems are searched first, so a DialogItem wins over a standard control that shares its
  // id.
  if (DialogItem* item = GetDlgItem(id)) return item;
  for (const auto& [controlId, control] : m_controls) {
    if (controlId == id) return control.get();
  }
  return nullptr;
}

bool Dialog::SetDlgItemText(uint32_t id, std::u16string_view text) {
  Window* item = GetControl(id);
  if (item == nullptr) return false;
  item->SetTitle(text);
  item->Invalidate();
  return true;
}

bool Dialog::ShowItem(uint32_t id, bool visible) {
  Window* item = GetControl(id);
  if (item == nullptr) return false;
  item->Show(visible);
  return true;
}

bool Dialog::MoveItem(uint32_t id, const gdi::Rect& rect) {
  Window* item = GetControl(id);
  if (item == nullptr) return false;
  item->Move(rect);
  return true;
}

void Dialog::OnPaint(gdi::Dc& dc) {
  gdi::FillRect(dc, ClientRect(), gdi::GetSysColor(gdi::kColorBtnFace));
}

// The dialog's own table comes first, so a handler declared for id 1 or 2 replaces the default
// OnOK or OnCancel. Ids not handled fall through to RouteCommand.
bool Dialog::OnCommand(uint32_t id) {
  if (HandleOwn(id, nullptr)) return true;
  if (id == kIdOk) {
    OnOK();
    return true;
  }
  if (id == kIdCancel) {
    OnCancel();
    return true;
  }
  return RouteCommand(id, nullptr);
}

}  // namespace platform::fw
