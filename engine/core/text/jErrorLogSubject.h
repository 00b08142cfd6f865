// What an error-log line says of the input it refuses: the input's name, set once by the code
// that opened it, and outside text quoted safely.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Outside text (a line of a damaged file) as a log line may quote it: at most maxBytes bytes cut
// at a character's start, "..." added when cut, control characters as '?'.
std::string jLogQuote(std::string_view text, size_t maxBytes = 40) noexcept;

// Names the input being read (a file, an archive entry) in front of every line the calling
// thread logs while the subject lives, so a reader deep inside a format can say what it found
// without knowing where the bytes came from: "chart c12 in /maps/x.dcm: bad chart reference:
// feature 7". Subjects nest; the innermost names the line. The text is formatted once, into the
// object (no allocation); a longer one is cut.
class jErrorLogSubject {
 public:
  explicit jErrorLogSubject(const char* format, ...) __attribute__((format(printf, 2, 3)));
  ~jErrorLogSubject();
  jErrorLogSubject(const jErrorLogSubject&) = delete;
  jErrorLogSubject& operator=(const jErrorLogSubject&) = delete;

  // Whether a line was logged under this subject (or one nested in it): a caller then need not
  // add a vaguer line of its own.
  bool Logged() const { return m_logged; }
  const char* Text() const { return m_text; }
  // Marks this subject and those it is nested in as logged under.
  void MarkLogged();

  static constexpr size_t kTextBytes = 320;

 private:
  char m_text[kTextBytes];
  jErrorLogSubject* m_outer;
  bool m_logged = false;
};
