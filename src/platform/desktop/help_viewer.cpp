/*
 * Turns a help request into a local file and opens it. The request's command picks a page name,
 * the name is looked up in the folder of unpacked pages, and whatever is not found there falls
 * back to the help file itself. RecordingHelpViewer skips all this and only stores the request.
 */
#include "platform/desktop/help_viewer.h"

#include "platform/desktop/url_opener.h"

#include <QDir>
#include <QFileInfo>

namespace desk {

HelpViewer& CurrentHelpViewer() {
    return CurrentService<HelpViewer, DesktopHelpViewer>();
}

HelpViewer* SetHelpViewer(HelpViewer* viewer) {
    return InstallService(viewer);
}

QString HelpTopicPage(const QString& topic) {
    QString page = topic.toLower();
    page.remove(' ');
    return page + ".htm";
}

QString HelpTopicAddress(const QString& helpFile, const QString& topic) {
    return helpFile + "::/" + HelpTopicPage(topic);
}

QString HelpPagesFolder(const QString& helpFile) {
    const QFileInfo fi(helpFile);
    // Only the last extension is dropped: "a.b.chm" gives the folder "a.b".
    return fi.dir().filePath(fi.completeBaseName());
}

QString FindHelpPage(const QString& helpFile, const QString& page) {
    // A page must be a bare file name; a separator or a leading dot could lead out of the folder.
    if (page.isEmpty() || page.contains('/') || page.contains('\\') || page.startsWith('.')) return QString();
    const QDir folder(HelpPagesFolder(helpFile));
    if (!folder.exists()) return QString();
    const QStringList entries = folder.entryList(QDir::Files);
    // The file system may tell upper from lower case, so names are compared here.
    for (const QString& e : entries)
        if (e.compare(page, Qt::CaseInsensitive) == 0) return folder.filePath(e);
    return QString();
}

QString ResolveHelpRequest(const HelpRequest& request) {
    auto indexPage = [&] {
        for (const char* name : {"index.htm", "index.html"}) {
            const QString p = FindHelpPage(request.helpFile, name);
            if (!p.isEmpty()) return p;
        }
        return QString();
    };
    QString found;
    switch (request.command) {
    case HelpCommand::Topic:
        // A missing topic page goes straight to the help file, without trying the index.
        found = FindHelpPage(request.helpFile, request.text);
        break;
    case HelpCommand::Keyword:
        found = FindHelpPage(request.helpFile, HelpTopicPage(request.text));
        if (found.isEmpty()) found = indexPage();
        break;
    case HelpCommand::Index:
    case HelpCommand::Contents:
    case HelpCommand::Search:
        found = indexPage();
        break;
    }
    return found.isEmpty() ? request.helpFile : found;
}

bool DesktopHelpViewer::Show(const HelpRequest& request) {
    return OpenLocalFile(ResolveHelpRequest(request));
}

bool RecordingHelpViewer::Show(const HelpRequest& request) {
    m_requests.push_back(request);
    return true;
}

} // namespace desk
