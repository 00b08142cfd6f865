// The address search's choices before a list: the map set to search in ("selmap") and the kinds
// of object the Place screen offers (the "GeneratedTypes" menu rebuilt from the index).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/jContext.h"
#include "engine/core/jContextLock.h"
#include "engine/draw/jDrawContext.h"
#include "engine/map/chart/jChartSet.h"
#include "platform/Text.h"
#include "host/DeviceDependent.h"
#include "ui/screens/search/CFullSearch.h"
#include "ui/toolkit/search/ContentIndexHook.h"
#include "ui/toolkit/skin/LangManager.h"
#include "ui/toolkit/skin/SkinStatus.h"
#include "ui/toolkit/skin/TinyXMLDocument.h"

namespace screens {
namespace {

constexpr char16_t kGeneratedTypesMenu[] = u"GeneratedTypes";

struct MapChoice {
  int32_t entry = -1;
  std::u16string title;
};

std::u16string MapTitle(const jChartSet& mapSet) {
  // The local title is written in the interface's own code page.
  const char* title =
      mapSet.codePage == shellbase::GetUiCodePage() ? mapSet.localTitle : mapSet.title;
  return platform::DecodeCodePage(mapSet.codePage,
                                  std::string_view(title, strnlen(title, kMapTitleBytes)));
}

// Makes the map-table entry the current map; true when it is.
bool MakeCurrent(jContext& context, int32_t entry) {
  jMapTable& table = context.MapTable();
  if (table.current == entry) return true;
  const jMapTableEntry* chosen = table.Entry(entry);
  if (chosen == nullptr || chosen->MapSet() == nullptr) return false;
  auto* drawing = dynamic_cast<jDrawContext*>(&context);
  // Two entries may share a path only in a table the drawing level never made; it selects by
  // path, with the view's changes that go with a map switch.
  if (drawing != nullptr && chosen->Path() != nullptr && table.FindByPath(chosen->Path()) == entry) {
    return drawing->SelectMapByName(chosen->Path()) == 0;
  }
  jContextLock lock(context, &jContext::LockMapData);
  if (!lock.Held()) return false;
  table.current = entry;
  return true;
}

void Check(int32_t result) {
  if (result != toolkit::S_OK) throw result;
}

}  // namespace

bool CFullSearch::SelectMap() {
  jContext* context = ContentSource().Context();
  std::vector<MapChoice> choices;  // kept in ascending order of title
  int32_t current = -1;
  if (context != nullptr) {
    const jMapTable& table = context->MapTable();
    current = table.current >= 0 ? table.current : table.chosen;
    for (int32_t i = 0; i < table.count; ++i) {
      const jMapTableEntry* entry = table.Entry(i);
      const jChartSet* mapSet = entry != nullptr ? jChartSet::Of(entry->MapSet()) : nullptr;
      if (mapSet == nullptr) continue;
      MapChoice choice{i, MapTitle(*mapSet)};
      const auto at = std::find_if(choices.begin(), choices.end(),
                                   [&](const MapChoice& c) { return !(c.title < choice.title); });
      choices.insert(at, std::move(choice));
    }
  }
  if (choices.empty()) {
    toolkit::RefreshContentEnumerator();
    return true;
  }
  if (choices.size() == 1) {
    MakeCurrent(*context, choices.front().entry);
    return true;
  }

  std::vector<AtlasEntry> entries(choices.size());
  for (size_t i = 0; i < choices.size(); ++i) {
    entries[i].text = choices[i].title.c_str();
    entries[i].checked = choices[i].entry == current ? 1 : 0;
  }
  CAtlasDlg dialog(u"selmap", nullptr);
  dialog.SetItems(entries.data(), static_cast<int32_t>(entries.size()), true, false);
  const int result = mapChoiceDialog ? mapChoiceDialog(dialog) : dialog.DoModal();
  if (result != kAtlasChosen || dialog.GetSelectedText().empty()) return false;
  // The row chosen, not the last map of its title: two map sets may share a title.
  int32_t row = dialog.GetSelectedIndex();
  if (row < 0 || row >= static_cast<int32_t>(choices.size())) {
    const std::u16string text = dialog.GetSelectedText();
    row = -1;
    for (int32_t i = static_cast<int32_t>(choices.size()) - 1; i >= 0 && row < 0; --i) {
      if (choices[static_cast<size_t>(i)].title == text) row = i;
    }
    if (row < 0) return false;
  }
  MakeCurrent(*context, choices[static_cast<size_t>(row)].entry);
  return true;
}

void CFullSearch::FillGeneratedTypes() {
  toolkit::CLangManager* lang = toolkit::CLangManager::Instance();
  toolkit::CTinyXMLDocument* doc =
      lang != nullptr ? lang->FindNode(u"menu", kGeneratedTypesMenu) : nullptr;
  if (doc == nullptr) throw toolkit::E_FAIL;
  Check(doc->PushCursor());
  try {
    Check(doc->SelectNode(std::u16string(u"\\\\menu:name=") + kGeneratedTypesMenu + u"\\items", 0));
    Check(doc->RemoveChildren());
    // The category map keeps its kinds sorted.
    const std::u16string_view street = GetStreetWord();
    for (const auto& [name, content] : m_index->GetCategoryMap()) {
      if (name == street) continue;
      Check(doc->AddChild(u"item", true));
      const int32_t written = doc->SetAttribute(u"name", name);
      doc->GoParent();
      Check(written);
    }
  } catch (int32_t) {
    doc->PopCursor();
    throw;
  }
  doc->PopCursor();
}

}  // namespace screens
