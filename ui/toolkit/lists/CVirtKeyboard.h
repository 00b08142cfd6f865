// The list with an on-screen keyboard: a filtered, scrollable list of search items above a
// skinned keyboard whose typing edits a text that filters the list (plainly or by T9 digits).
// Without an item source it is a plain keyboard with an edit line. Multi-tap keys cycle their
// characters until 800 ms of quiet commit the character and filter the list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/menus/CAdvancedMenuEx.h"
#include "ui/toolkit/lists/KeyTextBox.h"
#include "ui/toolkit/search/SEngine.h"
#include "ui/toolkit/search/SearchItem.h"
#include "ui/toolkit/search/SearchQuery.h"

namespace toolkit {

inline constexpr uint32_t kMultiTapTimeoutMs = 800;
inline constexpr std::u16string_view kButtonKbd = u"kbd";
// Build flags of the control (beside CAdvancedMenu's): a symbols page beside the keyboard, and
// rows drawn without their numbers.
inline constexpr int32_t kBuildSymbols = 4;
inline constexpr int32_t kBuildUnnumbered = 0x10;
// The paint mode of an expanding keyboard: it slides up into the list's lower part.
inline constexpr int32_t kPaintKeyboardUp = 16;
inline constexpr std::u16string_view kClassText = u"text";

// One shown button of a list's extra-button column: its position among the set's items and
// whether it is the one that sits at the bottom of the list ("ScrollDown").
struct ExtraButtonSlot {
  int32_t index = 0;
  bool atBottom = false;
};
// The shown extra buttons' rectangles, in order, for a width x height control whose list runs
// from caption to listBottom: the column's own step while every button stays beside the list
// clear of the bottom one, else the buttons close up and share the list's height.
std::vector<platform::gdi::Rect> PlaceExtraButtons(const std::vector<ExtraButtonSlot>& slots,
                                                   int32_t width, int32_t height, int32_t caption,
                                                   int32_t listBottom);

class CVirtKeyboard : public CAdvancedMenuEx {
 public:
  CVirtKeyboard();

  void DrawBackground(platform::gdi::Dc& dc, const platform::gdi::Rect& rect,
                      GraphicsCanvas* canvas) override;
  void DrawItems(platform::gdi::Dc& dc, const platform::gdi::Rect& rect, GraphicsCanvas* canvas,
                 std::u16string_view filter) override;
  SkinItem* HitTest(int32_t x, int32_t y) override;
  int ActivateItem(SkinItem* item) override;
  int OnTimer(uint32_t id) override;
  int OnLButtonDown(int32_t x, int32_t y) override;
  int OnMouseMove(uint32_t keyFlags, int32_t x, int32_t y) override;
  int OnLButtonUp(int32_t x, int32_t y) override;
  int OnWheel(int32_t delta) override;
  int32_t Build(const platform::gdi::Rect& rect, int32_t flags) override;
  int32_t Rebuild() override { return Build(m_buildArgsRect, m_buildArgsFlags); }
  bool GetListRect(platform::gdi::Rect* rect) const override;
  void OnDefaultCommand(SkinItem* item, int& result) override;
  bool IsAutoRepeat(std::u16string_view name) const override;
  int OnKey(uint32_t key) override;
  int OnEditEnter() override;
  void SetListFocus(bool on) override;

  // Checks: two bytes per item (checked, locked); not owned.
  void SetItems(CSearchEngine* engine, std::u16string_view group, std::vector<uint8_t>* checks);
  void SetText(std::u16string_view text);
  const std::u16string& GetText() const { return m_edit.GetText(); }
  void SetT9Mode(bool on);
  bool IsT9Mode() const { return m_t9; }
  // Typed text not filtered into the list yet (it is, a multi-tap pause after the last key).
  bool FilterPending() const { return m_multiTapStartMs != 0; }
  void SetSelection(int32_t item, int32_t position);
  int32_t GetSelection() const { return m_selectedPos; }
  int32_t GetSelectedIndex() const { return m_selectedItem; }
  SearchItem GetSelectedItem() const;
  int SetCheck(int32_t item, bool value, bool toggle);
  void SetRowImages(const std::vector<std::u16string>* names) { m_rowImages = names; }
  void SetCaption(std::u16string_view placeholder) { m_placeholder.assign(placeholder); }
  void SetDoneButton(std::u16string_view name) { m_doneButton.assign(name); }
  int32_t GetTopRow() const { return m_firstRow; }
  void SetTopRow(int32_t row);
  void SelectNext();
  void SelectPrev();
  int PageUp();
  int PageDown();
  int ScrollLeft(bool bySwipe);
  int ScrollRight(bool bySwipe);
  bool NeedsScroll() const { return m_rowsPerPage < ResultCount(); }
  void Refilter();
  // The hardware back key: as the Backspace button.
  void OnBackKey() override;

  // Collapse: the owner allows it; an up or down swipe then hides the letter keys and gives the
  // list the whole height above the control strip, and the "kbd" button brings them back.
  void SetCollapsible(bool on) { m_collapsible = on; }
  bool IsCollapsed() const { return m_collapsed; }
  void Collapse();
  void Expand();
  const std::vector<SkinItem>& HiddenControls() const { return m_hiddenControls; }

  // A row text wider than its room is first drawn smaller (down to 60 % of the list's size)
  // before it is cut: for short lists whose every character counts (coordinates).
  void SetShrinkRowText(bool on) { m_shrinkRowText = on; }
  // Rows of two lines, for lists whose rows say more than a line holds (settings, turns,
  // route points): an item with a second text shows it on the first line (a title) and its text
  // on the second; an item without one wraps its text onto the second line. Set before the
  // build, which gives each row two lines of the list's text size.
  void SetTwoLineRows(bool on) { m_twoLineRows = on; }
  // A list that needs no typing shows no letter keys: every build is one without a keyboard,
  // which gives the list the whole height above the control strip.
  void SetKeysHidden(bool on) { m_keysHidden = on; }
  bool HasTwoLineRows() const { return m_twoLineRows; }
  // One line of a row: the row itself, or half of a two-line row.
  int32_t GetLineHeight() const { return m_twoLineRows ? m_rowHeight / 2 : m_rowHeight; }
  // The two lines a two-line row shows for item (its number in front unless unnumbered), cut
  // to maxWidthPx each with "..." by the measure (pixels of a text); tests read what the rows
  // say through it. line2 empty: the row's text fits one line.
  void RowLines(int32_t position, const std::function<int32_t(std::u16string_view)>& measure,
                int32_t maxWidthPx, std::u16string& line1, std::u16string& line2) const;
  // What the last paint wrote in each visible row, "..." included where a text was cut.
  struct PaintedRow {
    int32_t position = 0;
    std::u16string line1;
    std::u16string line2;
  };
  const std::vector<PaintedRow>& PaintedRows() const { return m_paintedRows; }

  void SetPrompt(std::u16string_view prompt) { m_prompt.assign(prompt); }
  const std::u16string& GetPrompt() const { return m_prompt; }
  const std::u16string& GetCaption() const { return m_placeholder; }
  int32_t GetCheckImageWidth() const { return m_checkWidthPx; }
  const platform::gdi::Rect& GetRowsRect() const { return m_rowsRect; }
  int32_t GetRowHeight() const { return m_rowHeight; }
  void SetChecksFixed(bool on) { m_checksFixed = on; }

  // Laid out by the build; never below one row.
  void SetRowsPerPage(int32_t rows) { m_rowsPerPage = rows < 1 ? 1 : rows; }
  int32_t GetRowsPerPage() const { return m_rowsPerPage; }
  int32_t GetHorizontalOffset() const { return m_hOffset; }
  const std::vector<int32_t>& Results() const { return m_query.Results(); }
  // The engine the list shows (Results are its item numbers), or null.
  CSearchEngine* Engine() const { return m_source; }
  KeyTextBox& Edit() { return m_edit; }
  // What the edit line shows: the typed text while there is one (the list follows it), else the
  // selected item's second text, else the placeholder; nothing in T9 mode, which has no edit line.
  enum class EditLineShows : uint8_t { Nothing, Typed, SelectedKey, Placeholder };
  EditLineShows EditLineContent() const;
  std::u16string EditLineText() const;
  // The edit line's frame as the last build laid it out; empty in T9 mode.
  platform::gdi::Rect EditLineRect() const;

 private:
  struct MultiTapEntry {
    uint32_t pressMs = 0;
    int32_t index = -1;
  };

  int32_t ResultCount() const { return static_cast<int32_t>(m_query.Results().size()); }
  void CommitPending();
  void DoBackspace();
  void ApplyOneShotCaps();
  void ClearSelection();
  void StepSelection(int32_t step);
  int32_t ScrollStep(bool bySwipe) const;
  int PressDoneButton();
  int ListTap(int32_t x, int32_t y);
  void RunHandler(std::u16string_view name);
  bool IsHiddenKey(const SkinItem& item) const;
  // Build steps of their own: the symbols page, the extra-buttons column, the collapsed strip.
  void BuildSymbols(const platform::gdi::Rect& keys);
  void BuildExtraButtons(int32_t width, int32_t height, int32_t caption, int32_t listBottom);
  void GatherControls();
  // Painting (CVirtKeyboardPaint.cpp).
  void DrawList(platform::gdi::Dc& dc, const platform::gdi::Rect& rect, GraphicsCanvas* canvas);
  void DrawRow(platform::gdi::Dc& dc, GraphicsCanvas* canvas, int32_t row, int32_t position,
               platform::gdi::ColorRef textColour);
  // T9 without a caption: the keys typed, in a box over the first row's right end.
  void DrawTypedKeys(platform::gdi::Dc& dc);
  // The image before a row's text: its left edge, and the width it takes with its gap.
  int32_t DrawRowImage(platform::gdi::Dc& dc, int32_t item, int32_t top);
  // Text from matchFrom on is what the typed T9 digits are matched in (npos: nowhere). What
  // was written, "..." included.
  std::u16string DrawRowText(platform::gdi::Dc& dc, std::u16string_view text, size_t matchFrom,
                             int32_t left, int32_t top, bool selected,
                             platform::gdi::ColorRef colour);
  void DrawTwoLineRow(platform::gdi::Dc& dc, int32_t position, int32_t left, int32_t top,
                      platform::gdi::ColorRef colour);

  platform::gdi::Rect m_buildArgsRect;
  int32_t m_buildArgsFlags = 0;
  KeyTextBox m_edit;
  std::u16string m_doneButton{kButtonDone};
  std::u16string m_prompt;
  std::u16string m_placeholder;
  std::map<std::u16string, MultiTapEntry> m_multiTap;
  std::u16string m_pending;  // empty: no character being cycled
  CSearchEngine* m_source = nullptr;
  std::vector<uint8_t>* m_checks = nullptr;
  const std::vector<std::u16string>* m_rowImages = nullptr;
  int32_t m_checkWidthPx = 0;
  platform::gdi::Rect m_listRect;
  platform::gdi::Rect m_rowsRect;
  int32_t m_rowsPerPage = 1;
  int32_t m_rowHeight = 30;
  int32_t m_firstRow = 0;
  int32_t m_hStep = 3;
  uint32_t m_multiTapStartMs = 0;
  bool m_t9 = false;
  bool m_shrinkRowText = false;
  bool m_twoLineRows = false;
  bool m_keysHidden = false;
  std::vector<PaintedRow> m_paintedRows;
  bool m_checksFixed = false;
  int32_t m_hOffset = 0;
  int32_t m_pressX = -10000;
  int32_t m_pressY = -10000;
  bool m_pressed = false;
  bool m_collapsed = false;
  bool m_collapsible = false;
  std::vector<SkinItem> m_hiddenControls;
  std::u16string m_lastActivated;  // keyboard only: the name of the last button released on
  CSearchQuery m_query;
  bool m_oneShotCaps = true;
  int32_t m_selectedItem = -1;
  int32_t m_selectedPos = -1;
};

}  // namespace toolkit
