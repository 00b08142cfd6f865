// Modal dialogs made from templates: a caption, a rectangle and controls (id, kind, text,
// rectangle). DoModal creates the dialog window and its controls, calls OnInitDialog and runs
// the dialog modally until EndDialog; input reaches only the dialog (its PreTranslateMessage
// sees keys first, for key filters). Controls are child windows that paint themselves: static
// texts on the background that the static-colour hook gives, push buttons that send their id
// as a command to the dialog. Edit, check-box and list-box entries become EditControl,
// CheckBoxControl and ListBoxControl windows (GetControl); the controls the program's dialogs
// need beyond these come with those dialogs.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/fw/Window.h"

namespace platform::fw {

enum class ControlKind : uint8_t { Static, Button, Edit, CheckBox, ListBox, Progress };

struct DialogControl {
  uint32_t id = 0;
  ControlKind kind = ControlKind::Static;
  std::u16string text;
  gdi::Rect rect;  // dialog client pixels
};

struct DialogTemplate {
  uint32_t id = 0;
  std::u16string caption;
  gdi::Rect rect;  // screen pixels
  std::vector<DialogControl> controls;
};

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;

class Dialog;

// The font of the dialogs' controls, at the dialogs' font scale.
std::shared_ptr<gdi::Font> DialogControlFont();
// Dialog texts grow with the screen as the dialogs' places do: scale 2 on a screen twice the
// size the dialogs were laid out for. 1 until set; a scale of 0 or less counts as 1.
void SetDialogFontScale(double scale);
// A font height of the dialogs' layout (negative: a character height) at the current scale.
int32_t ScaledDialogFontHeight(int32_t heightPx);

// A control of a dialog: a child window with its template entry.
class DialogItem final : public Window {
 public:
  DialogItem(Dialog& dialog, const DialogControl& control);
  ~DialogItem() override;
  uint32_t Id() const { return m_id; }
  ControlKind Kind() const { return m_kind; }
  void SetText(std::u16string_view text);
  const std::u16string& Text() const { return Title(); }

  void OnPaint(gdi::Dc& dc) override;
  void OnPointerDown(int32_t x, int32_t y) override;
  void OnPointerUp(int32_t x, int32_t y) override;

 private:
  Dialog& m_dialog;
  uint32_t m_id;
  ControlKind m_kind;
  bool m_pressed = false;
};

class Dialog : public Window {
 public:
  // The template must outlive the dialog; parent may be null.
  Dialog(const DialogTemplate& dialogTemplate, Window* parent);
  ~Dialog() override;

  // Creates, initialises and runs the dialog; the EndDialog result, or -1 when it could not be
  // made.
  int DoModal();
  // Also from OnInitDialog: the dialog then ends before its loop runs.
  void EndDialog(int result);
  // Called once the controls exist; true lets the framework give the focus to the dialog.
  virtual bool OnInitDialog();
  virtual void OnOK() { EndDialog(kIdOk); }
  virtual void OnCancel() { EndDialog(kIdCancel); }
  // Background of the static controls (and of the dialog): the button face colour.
  virtual gdi::ColorRef OnCtlColorStatic(DialogItem& control);

  DialogItem* GetDlgItem(uint32_t id) const;
  // Any control of the dialog by id (a DialogItem or one of the standard controls), or null.
  Window* GetControl(uint32_t id) const;
  template <class Control>
  Control* GetControl(uint32_t id) const {
    return dynamic_cast<Control*>(GetControl(id));
  }
  bool SetDlgItemText(uint32_t id, std::u16string_view text);
  bool ShowItem(uint32_t id, bool visible);
  bool MoveItem(uint32_t id, const gdi::Rect& rect);
  const DialogTemplate& Template() const { return m_template; }
  Window* ParentWindow() const { return m_parentWindow; }

  void OnPaint(gdi::Dc& dc) override;
  // Ids 1 and 2 end the dialog unless a handler of the dialog's own takes them.
  bool OnCommand(uint32_t id) override;
  void OnClose() override { OnCancel(); }

 private:
  const DialogTemplate& m_template;
  Window* m_parentWindow;
  std::vector<std::unique_ptr<DialogItem>> m_items;
  // The standard controls by id.
  std::vector<std::pair<uint32_t, std::unique_ptr<Window>>> m_controls;
  bool m_initialising = false;
  bool m_endedEarly = false;
  int m_earlyResult = 0;
};

}  // namespace platform::fw
