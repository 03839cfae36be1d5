// The browser build's floating-point to_chars/from_chars (src/platform/web/compat/charconv)
// against the texts the standard library of the desktop build writes for the same values:
// the automation answers and the percentile records print floats with them. Compiled with
// em++ and run under Node.js by tools/web/test.sh.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (!ok) {
    std::printf("FAIL %s\n", what.c_str());
    ++failures;
  }
}

std::string Shortest(float v) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v);
  return r.ec == std::errc() ? std::string(b, r.ptr) : "error";
}

std::string Fixed(float v) {
  char b[64];
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
  return r.ec == std::errc() ? std::string(b, r.ptr) : "error";
}

}  // namespace

int main() {
  struct Case {
    float value;
    const char* shortest;
    const char* fixed;
  };
  // The shortest form picks fixed notation unless scientific is shorter (100 stays "100",
  // never "1e+02"); every text reads back as the same float.
  const Case cases[] = {
      {100.f, "100", "100"},           {0.8f, "0.8", "0.8"},          {1e-5f, "1e-05", "0.00001"},
      {123456.f, "123456", "123456"},  {1e20f, "1e+20", nullptr},     {-2.5f, "-2.5", "-2.5"},
      {0.f, "0", "0"},                 {-0.f, "-0", "-0"},            {3.14159f, "3.14159", "3.14159"},
      {1.f / 3, "0.33333334", "0.33333334"}, {16777216.f, "16777216", "16777216"}, {0.1f, "0.1", "0.1"},
      {99.5f, "99.5", "99.5"},         {1e-40f, "1e-40", nullptr},
  };
  for (const Case& c : cases) {
    const std::string s = Shortest(c.value);
    Expect(s == c.shortest, "to_chars(" + std::to_string(c.value) + ") = " + s + ", not " + c.shortest);
    if (c.fixed) Expect(Fixed(c.value) == c.fixed, "fixed " + Fixed(c.value) + ", not " + c.fixed);
    float back = -1;
    auto r = std::from_chars(s.data(), s.data() + s.size(), back);
    Expect(r.ec == std::errc() && r.ptr == s.data() + s.size() && back == c.value, "reading back " + s);
  }
  Expect(Shortest(1.f / 0.f) == "inf", "infinity");

  // Reading: digits, a point and an exponent; no blanks, no "+", the end where the number ends.
  struct Read {
    const char* text;
    bool ok;
    double value;
    size_t used;
  };
  const Read reads[] = {
      {"12.5e3x", true, 12500, 6}, {"-0.25", true, -0.25, 5}, {".5", true, 0.5, 2}, {"7e", true, 7, 1},
      {" 1", false, 0, 0},         {"+1", false, 0, 0},       {"", false, 0, 0},    {"e5", false, 0, 0},
      {"1e400", false, 0, 5},
  };
  for (const Read& r : reads) {
    double d = 0;
    const size_t n = std::strlen(r.text);
    auto res = std::from_chars(r.text, r.text + n, d);
    const bool ok = res.ec == std::errc();
    Expect(ok == r.ok, std::string("from_chars(\"") + r.text + "\") succeeds: " + (ok ? "yes" : "no"));
    if (ok) Expect(d == r.value && static_cast<size_t>(res.ptr - r.text) == r.used, std::string("from_chars(\"") + r.text + "\") value");
    if (!ok && r.used) Expect(res.ec == std::errc::result_out_of_range, std::string("from_chars(\"") + r.text + "\") out of range");
  }
  float f = 0;
  const char* g = "2.5";
  Expect(std::from_chars(g, g + 3, f, std::chars_format::general).ec == std::errc() && f == 2.5f, "general float");

  std::printf("%s\n", failures ? "charconv test FAILED" : "charconv test passed");
  return failures ? 1 : 0;
}
