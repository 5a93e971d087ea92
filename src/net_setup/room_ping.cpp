/*
 * Turns a latency in milliseconds into a blended colour and a tooltip, with the end colours and
 * the wording taken from the translations.
 */
#include "net_setup/room_ping.h"

#include <cstdio>

#include "core/translation.h"

u32 ReadPingColour(const char* key) {
  const CNarrowString text = Translate(key).ToNarrow();
  unsigned colour = 0;
  char close = 0;
  // Both conversions must succeed, and the character after at most eight digits must close the
  // tag, so a longer number is refused.
  if (std::sscanf(text.Text(), "<0x%8x%c", &colour, &close) != 2 || close != '>') return 0;
  return u32(colour);
}

u32 BlendPingColour(u32 low, u32 big, u32 ms) {
  // The clamp keeps the subtraction from wrapping. At 25 ms w is 75, so a byte with low 0 and big
  // 200 becomes 200 * 25 / 100 = 50.
  const u32 w = ms >= kPingFadeMs ? 0 : kPingFadeMs - ms;
  u32 out = 0;
  for (u32 shift = 0; shift < 32; shift += 8) {
    const u32 l = (low >> shift) & 0xFF, b = (big >> shift) & 0xFF;
    out |= ((b * (kPingFadeMs - w) + l * w) / kPingFadeMs) << shift;
  }
  return out;
}

CWideString PingTooltip(u32 ms, u32 colour) {
  CWideString shown;
  shown.Format(u"<t1=0c>\n<0x%08X>%d", colour, i32(ms));
  const CWideString format = Translate("translatePingDescription_s");
  const char16_t* text = format.Text();
  // Only the first "%s" is replaced; a translation without one is shown as it is.
  for (const char16_t* p = text; *p; ++p)
    if (p[0] == u'%' && p[1] == u's') return JoinWideText(CWideString(text, i32(p - text)).Concat(shown), p + 2);
  return format;
}
