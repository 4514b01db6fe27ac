/*
 * Decodes UTF-8 and spells out control characters in one shared loop; the two public functions
 * differ only in whether line breaks survive as breaks or become carets.
 */
#include "ui/uShownText.h"

namespace kep::ui {

namespace {

QString Shown(std::string_view utf8, bool keepLines) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (keepLines && (c == u'\r' || c == u'\n')) {
            out += u'\n';
            // CR LF makes one break: the LF is stepped over, so "a\r\nb" gives two lines, not
            // three.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else if (c == u'\t') {
            out += u' ';
        } else if (c < 0x20) {
            out += u'^';
            // ESC is 0x1B, and 0x40 + 0x1B = 0x5B, which gives "^[".
            out += QChar(static_cast<char16_t>(u'@' + c));
        } else if (c == 0x7F) {
            out += QStringLiteral("^?");
        } else if (c >= 0x80 && c <= 0x9F) {
            out += QStringLiteral("\\u%1").arg(static_cast<unsigned>(c), 4, 16, QChar(u'0'));
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

QString ShownText(std::string_view utf8) { return Shown(utf8, false); }
QString ShownLines(std::string_view utf8) { return Shown(utf8, true); }

}  // namespace kep::ui
