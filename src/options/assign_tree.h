#pragma once
// The payee/payor assignment tree of the Transaction Options window, without widgets: the
// nodes the tree holds for the current brokerage account and broker (transaction codes, the
// broker's security types under each code, the distribution kinds of mutual-fund dividends,
// the remembered payees under each security type), each node's payee, and what a save writes.
//
// Node indexes follow creation order, the root being 1 (index 0 is unused), as the window's
// per-node arrays are indexed.
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace mv {

struct AssignNode {
    QString key;
    QString text;
    short tag = 0;
    int parent = 0; // 0 for the root
    std::vector<int> children;
    bool expanded = false;
    bool sortedChildren = false;
    // NodePayees and NodePayeeNos of the window.
    QString payee;
    long payeeNo = 0;
    // The payee as read from the file is the whole stored value (a value longer than a single
    // key read returns is cut, and must not be written back cut).
    bool readWhole = true;
    bool edited = false;
    // The payee as read (or as this window last saved it): a save writes only a node whose
    // payee differs from it, so another copy's rename, merge or delete of a payee this window
    // merely showed is not undone.
    QString stored;
    bool IsRoot() const { return parent == 0; }
};

class AssignTree {
public:
    // Builds the tree. ofx: the broker is an OFX broker. sectionEntries: the "key=value"
    // lines of the brokerage account's section. rememberedPayee: the single-key read
    // (GetRememberedPayee: cut at 255 characters, trailing blanks removed, any case).
    void Build(bool ofx, const QStringList& sectionEntries,
               const std::function<QString(const QString& key)>& rememberedPayee);

    int Count() const { return int(m_nodes.size()) - 1; }
    const AssignNode& Node(int index) const { return m_nodes[size_t(index)]; }
    AssignNode& Node(int index) { return m_nodes[size_t(index)]; }
    // 0 when no node has the key (exact comparison).
    int Find(const QString& key) const;
    // The children of a node in display order (sorted by text when the node sorts them).
    std::vector<int> DisplayChildren(int index) const;
    // The caption of the assignment label: the path below the root joined by "-".
    QString PathCaption(int index) const;
    // "payee" when the node's payee holds a non-blank character, else "line".
    QString ImageOf(int index) const;

    // Gives a node a payee (number 0 for loaded, typed or cleared payees).
    void Assign(int index, long payeeNo, const QString& payee);

    // What the save writes after the option keys, in node order: every node given a
    // non-empty payee here that differs from the one read or last saved.
    std::vector<std::pair<QString, QString>> NodePayeesToSave() const;
    // After a save that stored everything: the payees shown are those stored.
    void MarkSaved();

private:
    int Add(int parent, const QString& key, const QString& text, short tag);
    void AddPayeeMemoryNodes(const QStringList& entries, const QString& prefix, int parent, short tag,
                             const QStringList& skipKeys);
    std::vector<AssignNode> m_nodes{AssignNode()};
    QStringList m_entries;
};

// The security types listed under a code for an OFX or another broker (empty for ac, cs, ss).
QStringList AssignTreeSecTypes(const QString& code, bool ofx);
// The distribution kinds under dv-mf and dv-mn, in order.
const QStringList& DistributionKinds();

} // namespace mv
