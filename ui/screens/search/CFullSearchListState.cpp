// The address search's list-state memory: what each list screen showed when it was left (typed
// text, selection, top row, T9 mode), so that coming back shows it again.
#include "ui/screens/search/CFullSearch.h"

namespace screens {

ListState& CFullSearch::SaveListState(std::u16string_view key) {
  const auto [it, created] = m_listStates.try_emplace(std::u16string(key));
  ListState& state = it->second;
  if (m_rememberState != 0) {
    state.selectedItem = m_list.GetSelectedIndex();
    state.selectedPosition = m_list.GetSelection();
    state.text = m_list.GetText();
    state.t9Mode = m_list.IsT9Mode() ? 1 : 0;
    state.topRow = m_list.GetTopRow();
  } else if (created) {
    state.t9Mode = m_t9Default;
  }
  return state;
}

ListState* CFullSearch::FindListState(std::u16string_view key) {
  const auto found = m_listStates.find(key);
  return found != m_listStates.end() ? &found->second : nullptr;
}

void CFullSearch::RestoreListState(std::u16string_view key) {
  const ListState* state = FindListState(key);
  if (state == nullptr) return;
  // The mode first: the text filters the list as it was typed.
  m_list.SetT9Mode(state->t9Mode != 0);
  m_list.SetText(state->text);
  if (state->selectedItem != -1 && state->selectedPosition != -1) {
    m_list.SetSelection(state->selectedItem, state->selectedPosition);
  }
  m_list.SetTopRow(state->topRow);
}

void CFullSearch::ForgetListState(std::u16string_view key) {
  const auto found = m_listStates.find(key);
  if (found != m_listStates.end()) m_listStates.erase(found);
}

}  // namespace screens
