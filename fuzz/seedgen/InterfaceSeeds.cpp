// Seeds of the skin, image and script readers.
#include <string>

#include "fuzz/seedgen/SeedWriter.h"
#include "tests/support/skin/SkinPackBuilder.h"
#include "tools/gifwriter/GifWriter.h"

namespace seedgen {

namespace {

using testsupport::Utf16LeBytes;

// A skin with two string tables under different lang codes, a string "loop" whose text is "@loop"
// (its own id), an item text naming an id no table defines ("@missing"), a layout item with a
// negative y and one transliteration pair.
constexpr char kSmallSkin[] = R"(<?xml version="1.0" encoding="UTF-16"?>
<skin>
  <strings lang="1252"><s id="ok" text="OK"/><s id="loop" text="@loop"/></strings>
  <strings lang="1251"><s id="ok" text="&#1044;&#1072;"/></strings>
  <menu name="main" rows="2" cols="2" class="icon">
    <item id="1" text="@ok" icon="btn"/><item id="2" text="@missing"/>
  </menu>
  <layout name="map"><item name="zoom" x="10" y="-5" w="40" h="40"/></layout>
  <translit><t from="&#1078;" to="zh"/></translit>
</skin>
)";

void WriteSkins(SeedWriter& out) {
  out.Put("skin_xml", "small", Utf16LeBytes(kSmallSkin));
  out.Put("skin_xml", "no-bom", Utf16LeBytes("<skin><menu name=\"a\"><item/></menu></skin>", false));
  // The deep seed is "<a>" followed by 300 '<' characters and then "</a>", 307 characters in all,
  // because insert puts "<a>" in front of the 300 brackets.
  out.Put("skin_xml", "deep", Utf16LeBytes(std::string(300, '<').insert(0, "<a>") + "</a>"));
  for (const char* name : {"languages.xml", "screens.xml"}) {
    const std::string text = out.SkinXml(name);
    // SkinXml gives empty text both when no folder was given and when the file can't be read, so
    // such names are skipped without being recorded as failures.
    if (!text.empty()) out.Put("skin_xml", name, Utf16LeBytes(text));
  }

  testsupport::SkinPackBuilder pack;
  // The pack holds the small skin, one GIF with the builder's default content, an 8 by 4 gradient,
  // an entry that is only a GIF signature and one more byte, and a second document added with the
  // false flag.
  pack.AddXml("xml/small.xml", kSmallSkin)
      .AddGif("day/btn.gif")
      .AddGif("general/logo.gif", gifwriter::GradientGif(8, 4, 16))
      .AddRaw("night/broken.gif", "GIF89a\x01")
      .AddXml("xml/second.xml", "<skin><strings lang=\"1252\"><s id=\"ok\" text=\"Fine\"/></strings></skin>", false);
  // The builder writes the pack file itself, so only its result goes to Wrote and the seed count.
  out.Wrote("skin_pack", "small.rsr", pack.WriteTo(out.PathFor("skin_pack", "small.rsr")));
  testsupport::SkinPackBuilder forged;
  // The size declared for day/btn.gif is 0x7FFFFFFF bytes, while the GIF actually stored is the
  // builder's small default one.
  forged.AddXml("xml/a.xml", "<skin/>").AddGif("day/btn.gif").DeclareSize("day/btn.gif", 0x7FFFFFFF);
  out.Wrote("skin_pack", "forged-size.rsr", forged.WriteTo(out.PathFor("skin_pack", "forged-size.rsr")));
}

void WriteGifs(SeedWriter& out) {
  out.Put("gif_image", "gradient", gifwriter::WriteGif(gifwriter::GradientGif(16, 8, 16)));
  gifwriter::GifSpec spec;
  spec.gif89 = false;
  gifwriter::GifFrame frame;
  frame.width = 3;
  frame.height = 5;
  // 3 by 5 gives 15 pixels, and they alternate between indexes 0 and 1, the two entries of the
  // local table, with index 1 also marked transparent.
  frame.pixels = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
  frame.localColors = {{255, 0, 0}, {0, 0, 255}};
  frame.interlaced = true;
  frame.transparentIndex = 1;
  // Both frames are the same copy, so the image has two frames, both interlaced and both with a
  // local color table.
  spec.frames = {frame, frame};
  out.Put("gif_image", "interlaced-local", gifwriter::WriteGif(spec));
  out.Put("gif_image", "header-only", "GIF89a\x10\x00\x10\x00\x80\x00\x00");
}

void WriteScripts(SeedWriter& out) {
  // There is one line for each step kind; key is given as a name, a hex code and a word, tap is
  // given once by item name, and type is followed by UTF-8 text.
  out.Put("input_script", "all-steps",
          "# every step\ntap 10 20\ndoubletap 5 5\npress 1 2\nmove 3 4\nrelease 3 4\n"
          "drag 0 0 100 100 4\nhold 50 60 700\nkey app3\nkey 0x1B\nkey enter\nwheel 10 10 -3\n"
          "wait 250\nframe after_tap-1.x\ntap item search\ntype \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0 1\n");
  // The drag here has three numbers, while the drag in the all-steps seed has five.
  out.Put("input_script", "bad-line", "tap 1 2\ndrag 1 2 3\n");
  // -2147483649 is one below the smallest 32-bit int, and the frame name steps up to the parent
  // folder.
  out.Put("input_script", "limits", "wait 3600001\nwheel 0 0 101\ndrag 0 0 1 1 1001\nframe ../x\n"
                                    "tap -2147483649 0\n");
}

}  // namespace

void WriteInterfaceSeeds(SeedWriter& out) {
  WriteSkins(out);
  WriteGifs(out);
  WriteScripts(out);
}

}  // namespace seedgen
