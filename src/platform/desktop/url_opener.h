#pragma once
// Opening web pages, mail messages and local files with the desktop's programs, through a
// replaceable opener (tests record the addresses). Addresses are built with QUrl, so texts
// put into them are always escaped.
#include "platform/desktop/installed_service.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace desk {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

UrlOpener& CurrentUrlOpener();
UrlOpener* SetUrlOpener(UrlOpener* opener); // nullptr restores the default; returns the previous

// QDesktopServices.
class DesktopUrlOpener : public UrlOpener {
public:
    bool Open(const QUrl& url) override;
};

class RecordingUrlOpener : public Installable<UrlOpener> {
public:
    bool answer = true;
    const std::vector<QUrl>& Opened() const { return m_opened; }
    bool Open(const QUrl& url) override;

private:
    std::vector<QUrl> m_opened;
};

// "mailto:" address with the subject and body escaped (blanks as %20, "&", "+", "#", "%",
// "=", "?" and line breaks escaped). An empty subject or body is left out.
QUrl MailToUrl(const QString& address, const QString& subject, const QString& body = QString());
// A web address from text: "host/path" gets "https://"; only http and https are accepted
// (anything else gives an invalid QUrl).
QUrl WebUrl(const QString& text);

// Each opens through the current opener; false when the address is not acceptable or the
// desktop could not open it.
bool OpenWebUrl(const QString& text);
bool OpenMailTo(const QString& address, const QString& subject, const QString& body = QString());
bool OpenLocalFile(const QString& path);

} // namespace desk
