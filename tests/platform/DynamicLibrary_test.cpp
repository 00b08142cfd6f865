/*
 * Checks that DynamicLibrary reports failure for an empty path, an absent file and a file that is
 * not a shared library. It also checks that it resolves symbols from the system maths library and
 * hands its handle over on move.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "platform/files/File.h"
#include "tests/support/program/TempFolder.h"

namespace {

TEST(DynamicLibrary, FilesThatAreNoLibraryDoNotOpen) {
  testsupport::TempFolder folder;
  std::FILE* file = platform::OpenFile(folder.File(u"fake.so"), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("ELF? no", file);
  std::fclose(file);

  for (const std::u16string& path :
       {std::u16string(), folder.File(u"absent.so"), folder.File(u"fake.so")}) {
    // Each failure leaves a non-empty error text and makes lookups return null.
    platform::DynamicLibrary library(path);
    EXPECT_FALSE(library.IsOpen());
    EXPECT_FALSE(library.LastError().empty());
    EXPECT_EQ(library.Symbol("anything"), nullptr);
    library.Close();  // closing nothing is harmless
  }
}

TEST(DynamicLibrary, LooksUpSymbolsAndMovesOwnership) {
  // The C maths library, found by its name as the system finds libraries.
  platform::DynamicLibrary library(u"libm.so.6");
  ASSERT_TRUE(library.IsOpen()) << library.LastError();
  // Function casts the looked-up symbol to the given function pointer type.
  auto cosine = library.Function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(library.Symbol("no_such_symbol_here"), nullptr);
  EXPECT_EQ(library.Symbol(nullptr), nullptr);

  platform::DynamicLibrary moved(std::move(library));
  // Moving hands the handle to the new object and leaves the source closed.
  EXPECT_FALSE(library.IsOpen());
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_NE(moved.Symbol("cos"), nullptr);
  moved.Close();
  EXPECT_FALSE(moved.IsOpen());
  EXPECT_EQ(moved.Symbol("cos"), nullptr);
}

}  // namespace
