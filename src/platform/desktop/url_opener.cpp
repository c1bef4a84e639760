/*
 * Builds web, mail and file addresses and hands them to the current UrlOpener, which is the
 * desktop's unless another has been installed. OpenWebUrl and OpenLocalFile turn down unusable
 * input before the opener is asked; otherwise the result is the opener's own answer.
 */
#include "platform/desktop/url_opener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrlQuery>

namespace desk {

namespace {

// Everything but the unreserved characters, so mail programs read the value back exactly.
QString Escaped(const QString& value) {
    // The encoded text is plain ASCII, so Latin-1 loses nothing: "a&b c" becomes "a%26b%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

UrlOpener& CurrentUrlOpener() {
    return CurrentService<UrlOpener, DesktopUrlOpener>();
}

UrlOpener* SetUrlOpener(UrlOpener* opener) {
    return InstallService(opener);
}

bool DesktopUrlOpener::Open(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

bool RecordingUrlOpener::Open(const QUrl& url) {
    m_opened.push_back(url);
    return answer;
}

QUrl MailToUrl(const QString& address, const QString& subject, const QString& body) {
    QUrl url;
    url.setScheme("mailto");
    // A "?" or "&" in the address must not start header fields of its own.
    url.setPath(Escaped(address.trimmed()).replace("%40", "@"), QUrl::StrictMode);
    QUrlQuery query;
    if (!subject.isEmpty()) query.addQueryItem("subject", Escaped(subject));
    if (!body.isEmpty()) query.addQueryItem("body", Escaped(body));
    if (!query.isEmpty()) url.setQuery(query);
    return url;
}

QUrl WebUrl(const QString& text) {
    QString t = text.trimmed();
    if (!t.contains("://")) t.prepend("https://");
    // StrictMode makes an address with characters not allowed in a URL invalid instead of
    // repairing it.
    QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return QUrl();
    return url;
}

bool OpenWebUrl(const QString& text) {
    const QUrl url = WebUrl(text);
    return url.isValid() && CurrentUrlOpener().Open(url);
}

bool OpenMailTo(const QString& address, const QString& subject, const QString& body) {
    return CurrentUrlOpener().Open(MailToUrl(address, subject, body));
}

bool OpenLocalFile(const QString& path) {
    if (path.isEmpty()) return false;
    // A relative path is resolved against the working directory. Whether the file exists is not
    // checked here.
    return CurrentUrlOpener().Open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

} // namespace desk
