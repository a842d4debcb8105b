#pragma once
// The conditions of a level-4 node (細別): its own productivity standard found from its code, the
// answers kept as "%bll4mod_data" elements of its settings document (those to 規格 questions
// also make up its 規格), and their hand-over to the unit-price rows under the node
// through the standard's child links.
#include "costcalc/MdlTree.h"

#include <vector>

namespace zq {

class TDbTblTool;
class TRecMBA;
class TRPModule;
class TVstNode;
class TXMLTag;
struct TTrObj;

// KANRICODE when not empty, else MSYOCODE; with Cut its first 8 characters.
QString L4ProductivityCode(const TTrObj &node, bool cut);
// The answer lines of a node's stored answers: "!PJ%.2d=%d" (list answers) or "!PJ%.2d=%s".
QStringList L4AnswerLines(const TXMLTag &nodeSettings);

// One child standard's preset answers: code and order, the assignment lines, their results.
struct THItem
{
    QString Code;
    QString Order;
    QStringList Lines;
    TRPItems Variables;
};
// Sorted by code, then order (ordinal).
class THItems
{
public:
    THItem *Find(const QString &code, const QString &order) const;
    // The entry, made when absent.
    THItem *Force(const QString &code, const QString &order);
    int Count() const { return int(m_items.size()); }
    THItem *GetItem(int index) const { return m_items.at(size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<THItem>> m_items;
};

// Adds to Children the preset-answer lines of Standard's child links whose parent condition
// holds in E; Prefix ("D" or "P") goes before the parent's question names.
void AddChildLinkLines(TRPModule &e, const TRecMBA &standard, THItems &children,
                       const QString &prefix);
// Evaluates an entry's lines in H over a copy of E's variables; its "%" variables are kept.
void EvaluateChildEntry(TRPModule &e, TRPModule &h, THItem &entry);

// A condition over the answers in Engine with every "J"+digits read as Prefix+"J"+digits; a
// blank condition holds, one that does not compile does not.
bool EvalPrefixedCondition(TRPModule &engine, const QString &text, const QString &prefix,
                           bool *usesName = nullptr, const QStringList &names = {});
bool EvalL4Condition(TRPModule &engine, const QString &text);

class TL4Module
{
public:
    // Mode 0 the full input, 1 the 規格 change (only 規格 questions open). Fills the
    // tree from the standard of the node's code valid at ApplyYmd and restores the answers.
    void Setup(TTrvMdl &tree, TDbTblTool &tool, int mode, TTrObj &node, const QString &applyYmd);
    void RestoreAnswers(TTrvMdl &tree);
    // Writes the selected answers into the node's settings and its 規格.
    void StoreAnswers(const TTrvMdl &tree);
    // The answer with that number whose question has that number (depth-first); nullptr.
    static TTrMdlObj *FindAnswer(const TTrvMdl &tree, int question, int answer);

    TTrObj *Node() const { return m_node; }

private:
    TTrObj *m_node = nullptr;
};

// The node's settings document read again from its TREEDAT row (TREESANSIKI), so that
// answers stored elsewhere meanwhile are seen; false when the row is not found.
bool ReloadL4NodeSettings(TDbTblTool &tool, TTrObj &node);
// Writes the node's 規格 (MSYOKIKA) and settings (TREESANSIKI) into its TREEDAT row;
// false when the row is not found.
bool StoreL4Node(TDbTblTool &tool, const TTrObj &node);

// Rewrites the stored answers of the rows whose standards the level-4 standard's child links
// preset, from the level-4 answers in Lines; every row's condition status becomes 0.
void TransferL4Answers(int systemKubn, const QString &jichitaiCode, const QString &applyYmd,
                       const QStringList &lines, const std::vector<TVstNode *> &rowNodes,
                       const TTrObj *node, TDbTblTool &tool);

} // namespace zq
