#pragma once
// The help viewer: the help file is shown by the desktop's viewer for that kind of file.
// Where the help's pages also lie unpacked in a folder beside the file (the file's name
// without its extension), a topic or keyword opens its own page from there. The viewer is
// replaceable; tests record the requests.
#include "platform/desktop/installed_service.h"

#include <QString>

#include <vector>

namespace desk {

enum class HelpCommand { Index, Contents, Search, Keyword, Topic };

struct HelpRequest {
    HelpCommand command = HelpCommand::Contents;
    QString helpFile;
    QString text; // the keyword (Keyword) or the page name (Topic)
};

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    virtual bool Show(const HelpRequest& request) = 0;
    // Closes help windows the program opened itself (the desktop's viewer is not ours).
    virtual void CloseAll() = 0;
};

HelpViewer& CurrentHelpViewer();
HelpViewer* SetHelpViewer(HelpViewer* viewer); // nullptr restores the default; returns the previous

// Opens through the current URL opener.
class DesktopHelpViewer : public HelpViewer {
public:
    bool Show(const HelpRequest& request) override;
    void CloseAll() override {}
};

class RecordingHelpViewer : public Installable<HelpViewer> {
public:
    const std::vector<HelpRequest>& Requests() const { return m_requests; }
    int closes = 0;
    bool Show(const HelpRequest& request) override;
    void CloseAll() override { ++closes; }

private:
    std::vector<HelpRequest> m_requests;
};

// The page of a topic: lower case, every blank removed, ".htm" added
// (" Customizing a Toolbar " gives "customizingatoolbar.htm").
QString HelpTopicPage(const QString& topic);
// The topic's address inside the help file: the file, "::/" and the page.
QString HelpTopicAddress(const QString& helpFile, const QString& topic);
// The folder of unpacked pages beside a help file ("/p/maravelsql.chm" -> "/p/maravelsql").
QString HelpPagesFolder(const QString& helpFile);
// The unpacked page of that name (found without regard to case), or "" when there is none.
QString FindHelpPage(const QString& helpFile, const QString& page);
// The local file a request opens: its page when unpacked, the index page for the index,
// contents and search (and for a keyword without a page), otherwise the help file itself.
QString ResolveHelpRequest(const HelpRequest& request);

} // namespace desk
