/*
 * Keeps the payee tree as one flat vector of nodes that refer to each other by index, and tracks
 * which payees still need saving. Build fills it from the section's entries and the single-key
 * read: codes under the root, security types under codes, remembered keys and distribution kinds
 * below those. Assign marks a node edited, NodePayeesToSave picks the edited nodes whose payee
 * differs from the stored text, and MarkSaved makes that payee the new baseline. MarkSaved must
 * follow a completed write, since it clears the marks a later save depends on.
 */
#include "options/assign_tree.h"

#include "engine/rows/trn_codes.h"

#include <algorithm>

namespace mv {

namespace {

struct CodeEntry {
    const char* code;
    short number;
};
// Code numbers: the tag of a code node and of everything below it.
const CodeEntry kCodes[] = {{"ai", 1}, {"ac", 2}, {"by", 3},  {"cs", 4},  {"dp", 5}, {"dv", 6},
                            {"in", 7}, {"rc", 8}, {"sl", 9}, {"ss", 10}, {"wd", 11}};

short CodeNumber(const QString& code) {
    for (const CodeEntry& c : kCodes)
        if (code == QLatin1String(c.code)) return c.number;
    return 0;
}

QStringList Split(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The whole stored value of a key (any case, as the profile functions look keys up).
bool StoredValue(const QStringList& entries, const QString& key, QString& value) {
    // The first entry with the key wins, and only its first "=" separates, so "k=a=b" yields
    // "a=b".
    for (const QString& entry : entries) {
        const auto eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (entry.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
        value = entry.mid(eq + 1).trimmed();
        return true;
    }
    return false;
}

} // namespace

// The order is the creation order of the nodes, and Build expands positions 3 and 4 under dv: mn
// and mf in the longer list, none in the three-item OFX list. Reordering changes which nodes open.
QStringList AssignTreeSecTypes(const QString& code, bool ofx) {
    if (code == QLatin1String("dv")) return ofx ? Split("mf stock other") : Split("ca cs cp mn mf oa ps wt");
    if (code == QLatin1String("in") || code == QLatin1String("ai"))
        return ofx ? Split("debt mf other stock")
                   : Split("ba ca cd cm cr cv cb fc gm ga gb mb mv oa ps mg rp tb tn ut un zg zt");
    if (code == QLatin1String("by") || code == QLatin1String("sl"))
        return ofx ? Split("debt mf opt other stock")
                   : Split("ad an bf cl ca cd cm cs cp cv cb ef fc ga gm gb ic lp mb mf mg mi mn mv oa op pa ps "
                           "pt re rp tb tn ut un wa wt zg zt");
    if (code == QLatin1String("dp") || code == QLatin1String("rc") || code == QLatin1String("wd"))
        return ofx ? Split("debt mf opt other stock") : Split("ca cs mf oa");
    return {};
}

const QStringList& DistributionKinds() {
    static const QStringList kinds = Split("cash cashrt calong dvwash dvshrt dvlong");
    return kinds;
}

int AssignTree::Add(int parent, const QString& key, const QString& text, short tag) {
    AssignNode node;
    node.key = key;
    node.text = text;
    node.tag = tag;
    node.parent = parent;
    m_nodes.push_back(node);
    const int index = int(m_nodes.size()) - 1;
    // The root comes with parent 0 and is not linked into the unused slot. The push_back above may
    // move the vector, so no node reference may be held across Add.
    if (parent > 0) m_nodes[size_t(parent)].children.push_back(index);
    return index;
}

int AssignTree::Find(const QString& key) const {
    for (int i = 1; i <= Count(); ++i)
        if (m_nodes[size_t(i)].key == key) return i;
    return 0;
}

void AssignTree::AddPayeeMemoryNodes(const QStringList& entries, const QString& prefix, int parent, short tag,
                                     const QStringList& skipKeys) {
    bool any = false;
    for (const QString& entry : entries) {
        if (!entry.startsWith(prefix)) continue; // letters compared exactly
        any = true;
        const auto eq = entry.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? entry : entry.left(eq);
        const QString value = eq < 0 ? QString() : entry.mid(eq + 1);
        // With the prefix "dv-ca" (5 characters), the keys "dv-ca" and "dv-ca-" are shorter than 7
        // and skipped; "dv-ca-X" becomes a node with the text "X".
        if (key.size() < prefix.size() + 2) continue; // the node's own assignment, or too short
        // A distribution kind gets its own node with its description; a key the tree holds
        // already (a hand-edited file may repeat one) is listed once.
        if (skipKeys.contains(key) || Find(key) > 0) continue;
        const int index = Add(parent, key, key.mid(prefix.size() + 1), tag);
        // The value comes from the section entry itself, not the single-key read, so readWhole
        // keeps its default of true.
        m_nodes[size_t(index)].payee = value;
        m_nodes[size_t(index)].stored = value;
    }
    // The flag covers children added later too, so distribution kinds under dv-mf are then sorted
    // among the remembered payees.
    if (any) m_nodes[size_t(parent)].sortedChildren = true;
}

void AssignTree::Build(bool ofx, const QStringList& sectionEntries,
                       const std::function<QString(const QString& key)>& rememberedPayee) {
    // Slot 0 is refilled with an empty node, so the root added next gets index 1 even on a
    // rebuild.
    m_nodes.assign(1, AssignNode());
    m_entries = sectionEntries;
    auto readPayee = [&](int index) {
        AssignNode& node = m_nodes[size_t(index)];
        node.payee = rememberedPayee ? rememberedPayee(node.key) : QString();
        node.stored = node.payee;
        QString whole;
        // False only when the section holds the key with a different text than the read gave, such
        // as 300 characters cut to 255. A key without an entry counts as whole.
        node.readWhole = !StoredValue(m_entries, node.key, whole) || whole == node.payee;
    };
    const int root = Add(0, QStringLiteral("Transactions"), QStringLiteral("Transactions"), 0);
    m_nodes[size_t(root)].expanded = true;
    for (const CodeEntry& c : kCodes) {
        const QString code = QString::fromLatin1(c.code);
        readPayee(Add(root, code, TrnCodeDesc(code), c.number));
    }
    auto addTypes = [&](const QString& code, bool expandFourthAndFifth) {
        const int codeNode = Find(code);
        const short number = CodeNumber(code);
        const QStringList types = AssignTreeSecTypes(code, ofx);
        for (int i = 0; i < types.size(); ++i) {
            const QString key = code + QLatin1Char('-') + types[i];
            const int index = Add(codeNode, key, SecTypeDesc(types[i]), number);
            if (expandFourthAndFifth && (i == 3 || i == 4)) m_nodes[size_t(index)].expanded = true;
            readPayee(index);
            QStringList skip;
            if (!ofx && code == QLatin1String("dv") && (types[i] == QLatin1String("mf") || types[i] == QLatin1String("mn")))
                for (const QString& kind : DistributionKinds()) skip << key + QLatin1Char('-') + kind;
            AddPayeeMemoryNodes(m_entries, key, index, number, skip);
        }
    };
    addTypes(QStringLiteral("dv"), true);
    if (!ofx) {
        for (const char* type : {"mf", "mn"}) {
            // Needs the dv types in place already, since Find would otherwise give parent 0 and
            // the kinds would hang under nothing.
            const int parent = Find(QStringLiteral("dv-") + QLatin1String(type));
            for (const QString& kind : DistributionKinds()) {
                const QString key = QStringLiteral("dv-") + QLatin1String(type) + QLatin1Char('-') + kind;
                readPayee(Add(parent, key, SourceOptionDesc(kind), 6));
            }
        }
    }
    for (const char* code : {"in", "ai", "dp", "by", "sl", "rc", "wd"}) addTypes(QString::fromLatin1(code), false);
}

std::vector<int> AssignTree::DisplayChildren(int index) const {
    const AssignNode& node = m_nodes[size_t(index)];
    std::vector<int> out = node.children;
    // Sorts a copy, so the node's own list stays in creation order; texts equal apart from case
    // keep that order.
    if (node.sortedChildren)
        std::stable_sort(out.begin(), out.end(), [&](int a, int b) {
            return m_nodes[size_t(a)].text.compare(m_nodes[size_t(b)].text, Qt::CaseInsensitive) < 0;
        });
    return out;
}

QString AssignTree::PathCaption(int index) const {
    QStringList parts;
    for (int i = index; i > 0; i = m_nodes[size_t(i)].parent) parts.prepend(m_nodes[size_t(i)].text);
    QString path = parts.join(QLatin1Char('\\'));
    // 13 is the length of "Transactions\": texts A and B below the root give "Transactions\A\B",
    // then "A\B", then "A-B". The root alone has no backslash and keeps its name.
    if (path.startsWith(QStringLiteral("Transactions\\"))) path = path.mid(13);
    return path.replace(QLatin1Char('\\'), QLatin1Char('-'));
}

QString AssignTree::ImageOf(int index) const {
    return m_nodes[size_t(index)].payee.trimmed().isEmpty() ? QStringLiteral("line") : QStringLiteral("payee");
}

void AssignTree::Assign(int index, long payeeNo, const QString& payee) {
    if (index < 1 || index > Count()) return;
    AssignNode& node = m_nodes[size_t(index)];
    node.payeeNo = payeeNo;
    node.payee = payee;
    node.edited = true;
}

std::vector<std::pair<QString, QString>> AssignTree::NodePayeesToSave() const {
    std::vector<std::pair<QString, QString>> out;
    for (int i = 1; i <= Count(); ++i) {
        const AssignNode& node = m_nodes[size_t(i)];
        // A cleared payee is not returned, so removing its key is not part of this list. An edit
        // back to the stored text drops out as well.
        if (node.payee.isEmpty() || !node.edited || node.payee == node.stored) continue;
        out.emplace_back(node.key, node.payee);
    }
    return out;
}

void AssignTree::MarkSaved() {
    for (AssignNode& node : m_nodes) {
        // Nodes that were not edited keep the text that was read as their baseline.
        if (node.edited && !node.payee.isEmpty()) node.stored = node.payee;
        node.edited = false;
    }
}

} // namespace mv
