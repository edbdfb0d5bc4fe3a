/*
 * Builds a self-contained HTML page saying the journal service could not start. The page holds the
 * escaped reason and log path in both an English and a Turkish section. The Turkish section starts
 * hidden. An inline script at the end of the body shows only the Turkish section when the browser
 * language begins with "tr". The button disables itself and reloads, which sends the request
 * through the document gate again.
 */
#include "local_service/failure_page.h"

namespace keldran::local_service {

namespace {

// Replaces the five HTML-significant characters, so the reason and path text cannot end an element
// or attribute early. Example: "<a&b>" becomes "&lt;a&amp;b&gt;".
std::string escapeHtml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// One language's fixed strings. `language` becomes the section's lang attribute, which the page
// script compares with "tr".
struct Texts {
  const char* language;
  const char* title;
  const char* explanation;
  const char* logLabel;
  const char* retry;
};

constexpr Texts kEnglish{"en", "The journal service could not start",
                         "Keldran keeps your journal in a service on this computer, and it is not running.",
                         "Its log:", "Try again"};
constexpr Texts kTurkish{"tr", "Günlük hizmeti başlatılamadı",
                         "Keldran günlüğünü bu bilgisayardaki bir hizmette tutar ve bu hizmet çalışmıyor.",
                         "Günlük dosyası:", "Yeniden dene"};

// Only `reason` and `logFile` are escaped; the Texts strings are inserted as they are. The hidden
// test compares the language pointer with kTurkish's, which is true when kTurkish itself is
// passed. The English section therefore shows when the script does not run.
std::string section(const Texts& texts, const std::string& reason, const std::string& logFile) {
  return std::string("<section lang=\"") + texts.language + "\"" +
         (texts.language == kTurkish.language ? " hidden" : "") + "><h1>" + texts.title + "</h1><p>" +
         texts.explanation + "</p><p class=\"reason\">" + escapeHtml(reason) + "</p><p>" + texts.logLabel + " <code>" +
         escapeHtml(logFile) +
         "</code></p><button type=\"button\" onclick=\"this.disabled = true; location.reload()\">" + texts.retry +
         "</button></section>";
}

}  // namespace

// The script sits after both sections, so they exist when it runs. For a Turkish browser it sets
// `hidden` on every section whose lang is not "tr". color-scheme lets the page follow the system's
// light or dark setting.
std::string failurePage(const std::string& reason, const std::string& logFile) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>Keldran Trade Journal</title><style>"
         ":root{color-scheme:light dark;font-family:system-ui,sans-serif}"
         "body{max-width:40rem;margin:12vh auto;padding:0 1.5rem;line-height:1.5}"
         "h1{font-size:1.4rem}.reason{padding:.75rem 1rem;border-left:3px solid #e5484d;background:#e5484d1a}"
         "code{word-break:break-all}button{font:inherit;padding:.5rem 1.25rem;border-radius:.5rem;"
         "border:0;background:#3b82f6;color:#fff;cursor:pointer}button:disabled{opacity:.6}"
         "</style></head><body>" +
         section(kEnglish, reason, logFile) + section(kTurkish, reason, logFile) +
         "<script>if (navigator.language.toLowerCase().startsWith('tr'))"
         " for (const s of document.querySelectorAll('section')) s.hidden = s.lang !== 'tr';</script>"
         "</body></html>";
}

}  // namespace keldran::local_service
