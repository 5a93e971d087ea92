// OLE Automation dates and the user's short date and time formats.
#include "platform/locale_text.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include <cmath>

#include "platform/clock.h"

namespace platform {

namespace {

// Turns OLE dates into Unix seconds and, separately, formats a UTC moment as local text.
// FormatLocalShortDateTime joins the locale's date pattern to its time pattern, which first passes
// through TimeFormatWithoutSeconds, and has strftime_l fill in the result. The functions keep no
// state between calls.
constexpr double kFirstOleDate = -657434.0;  // 1 January 100
constexpr double kLastOleDate = 2958465.0;   // 31 December 9999, the day's start
constexpr i64 kOleEpochToUnixDays = 25569;   // 30 December 1899 to 1 January 1970

}  // namespace

bool OleDateToUnixSeconds(double oleDate, i64* seconds) {
  // NaN would slip through both comparisons, hence the finite test. The 1.0 admits the times
  // within the last day.
  if (!std::isfinite(oleDate) || oleDate < kFirstOleDate || oleDate >= kLastOleDate + 1.0) {
    return false;
  }
  // -1.25 splits into -1 and 0.25, giving (-1 - 25569) * 86400 + 21600 = -2209226400.
  const double wholeDays = std::trunc(oleDate);
  const double dayFraction = std::fabs(oleDate - wholeDays);
  const i64 daySeconds = i64(std::llround(dayFraction * 86400.0));
  *seconds = (i64(wholeDays) - kOleEpochToUnixDays) * 86400 + daySeconds;
  return true;
}

std::string TimeFormatWithoutSeconds(const char* format) {
  std::string spelled;
  for (const char* c = format; *c != 0; ++c) {
    // Composite conversions hide their seconds, so they are spelled out for the second pass to
    // find.
    if (c[0] == '%' && c[1] == 'T') {
      spelled += "%H:%M:%S";
      ++c;
    } else if (c[0] == '%' && c[1] == 'r') {
      spelled += "%I:%M:%S %p";
      ++c;
    } else if (c[0] == '%' && c[1] != 0) {
      spelled += c[0];
      spelled += c[1];
      ++c;
    } else {
      spelled += *c;
    }
  }
  std::string out;
  for (size_t at = 0; at < spelled.size(); ++at) {
    if (spelled[at] == '%' && at + 1 < spelled.size()) {
      // At the %S of "%H:%M:%S", out is "%H:%M:" and loses its last colon. In "%H%M%S" the M
      // belongs to a conversion and stays.
      if (spelled[at + 1] == 'S') {
        // The separator that joined the seconds to the minutes goes with them.
        if (!out.empty() && out.back() != ' ' && (out.size() < 2 || out[out.size() - 2] != '%')) {
          out.pop_back();
        }
        ++at;
        continue;
      }
      // Pairs are copied whole, so the second sign of "%%" never starts a conversion.
      out += spelled[at];
      out += spelled[++at];
      continue;
    }
    out += spelled[at];
  }
  return out;
}

std::string FormatLocalShortDateTime(i64 utcSeconds) {
  // With the offset already added, gmtime_r yields local fields.
  const i64 local = utcSeconds + LocalTimeOffset(utcSeconds);
  const time_t moment = time_t(local);
  struct tm fields {};
  if (gmtime_r(&moment, &fields) == nullptr) return std::string();
  // The user's formats without changing the process's locale, which other threads read.
  const locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  // newlocale fails when the environment names an unavailable locale; the "C" formats then serve.
  const locale_t used = user != static_cast<locale_t>(nullptr)
                            ? user
                            : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
  if (used == static_cast<locale_t>(nullptr)) return std::string();
  const std::string format = std::string(nl_langinfo_l(D_FMT, used)) + " " +
                             TimeFormatWithoutSeconds(nl_langinfo_l(T_FMT, used));
  char text[266];
  // A result that does not fit gives length 0 and so an empty string.
  const size_t length = strftime_l(text, sizeof text, format.c_str(), &fields, used);
  freelocale(used);
  return std::string(text, length);
}

}  // namespace platform
