#pragma once
// The directory of brokers and statement sources: display names and ids both ways, the list
// the file-selection window offers, the kind of source an id stands for (OFX/QFX, QIF or a
// broker file format) and each broker's OFX server data and web site.
//
// The entries are deployment data kept in one file, "brokers.ini" in the program folder,
// read on first use (LoadBrokerDirectory reads another file, as the tests do).
#include <QString>

#include <vector>

namespace mv {

struct BrokerDirEntry {
    QString BrokerID;
    QString BrokerName;
    QString URL;
    QString OFXBrokerid;
    QString OFXHostName;
    int RemotePort = 0; // 0: the HTTP component's default port
    QString OFXcgiName;
    QString OFXFID;
    QString OFXOrg;
    QString OFXAPPID = QStringLiteral("QWIN");
    bool PwdChangeAllowed = true;
    long OFXDateType = 0; // 0 dates + "180000", 1 dates only, 2 no date range
    bool Listed = true;   // offered in the broker list
};

// The directory file's name and its place in the program folder.
QString BrokerDirectoryFileName(); // "brokers.ini"
QString BrokerDirectoryPath();
// Reads a directory file, replacing the directory in memory. False (and the directory left
// empty) when the file cannot be read or holds no entry; error says why.
bool LoadBrokerDirectory(const QString& path, QString* error = nullptr);
// The directory, read from the program folder on first use; a file that cannot be read is
// reported once ("Broker directory file ... could not be read.") and leaves it empty.
const std::vector<BrokerDirEntry>& BrokerDirectory();
// Forgets the directory so the next use reads it again.
void ResetBrokerDirectory();

// Lookups; all comparisons are exact and case-sensitive.
QString GetBrokerBankNameFromId(const QString& brokerId); // "Invalid Broker Id" box, "" when unknown
QString GetBrokerBankIdFromName(const QString& name);     // "Invalid Broker Name " box, "" when unknown
QString BrokerIdToWebSite(const QString& brokerId);       // "" when none; box for an unknown id
QString BrokerNameFromId(const QString& brokerId);
QString BrokerIdFromName(const QString& name);
QString BrokerWebSite(const QString& brokerId);

// OFX data by display name: the defaults for a name not in the directory, without a message.
BrokerDirEntry OFXBrokerByName(const QString& name);
void GetOFXBroker(const QString& name, QString& ofxBrokerid, QString& ofxHostName, int& remotePort,
                  QString& ofxCgiName, QString& ofxFid, QString& ofxOrg, QString& ofxAppId,
                  bool& pwdChangeAllowed, long& ofxDateType);
bool HasOFXHost(const QString& name);
bool AllowsOFXPwdChange(const QString& name);
bool UsesOFXDateRange(const QString& name);

// Kinds of source. An id neither list knows is asked about (Yes, No, Cancel; No the default).
bool IsOFXBroker(const QString& brokerId);
bool IsQIFBroker(const QString& brokerId);

// The broker list: element 0 empty, then the listed display names in order.
void LoadlstBrokerBank(std::vector<QString>& names);
void AddToStrArray(std::vector<QString>& list, const QString& text);

// Gives the engine the kind questions it asks of broker ids (set once at start-up).
void InstallBrokerDirectoryHooks();

} // namespace mv
