// render spells a map name as the navigator does (the navigator's side: the shell's context
// tests over the same names).
#include <gtest/gtest.h>

#include <string>

#include "engine/draw/labels/jTransliterate.h"
#include "platform/Text.h"
#include "tests/support/text/MapNameSpellings.h"
#include "tools/render/RenderContext.h"

namespace {

TEST(RenderNameSpelling, NamesInEveryScriptAreSpelledAsTheNavigatorSpellsThem) {
  render::RenderContext context(4.0);
  for (const testsupport::MapNameSpelling& name : testsupport::kMapNameSpellings) {
    SCOPED_TRACE(std::string(name.script) + ": " + name.name);
    const std::u16string stored = platform::Utf8ToUtf16(name.name);
    EXPECT_EQ(platform::Utf16ToUtf8(ConvertTextForDrawing(context, stored.c_str(), -1)),
              name.latin);
  }
}

}  // namespace
