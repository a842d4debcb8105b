#pragma once
// The update difference list of a whole design or a branch: for every formula, common and
// unit-price sheet below a node, the calculation lines of the current revision beside the ones
// the design change kept from the previous revision, grouped under the work-breakdown path.
// It reads the work tables of the open design and changes nothing.
#include <QStringList>
#include <functional>
#include <memory>

namespace zq {

class TDbTblTool;
class TVstDisp;
class TVstNode;
class TXMLNode;
class TXMLTag;
struct TLsObj;
struct TTrObj;

namespace calcsheets {
class TDiffNList;
}

class TDiffLog
{
public:
    explicit TDiffLog(TVstDisp &tree);
    ~TDiffLog();
    TDiffLog(const TDiffLog &) = delete;
    TDiffLog &operator=(const TDiffLog &) = delete;

    // What the walk reports: the range once, then the position after each step.
    std::function<void(int maximum)> ProgressStart;
    std::function<void(int position)> ProgressMove;

    // Lists the differences below Node (nullptr: the whole tree) into Lines.
    void Run(TVstNode *node);

    QStringList Lines;

private:
    void WalkTree(TVstNode *node);
    void DiffNode(TVstNode *node);
    void DiffSheet(TVstNode *node, const TLsObj &sheet);
    void DiffCalcSheet(TVstNode *node, const TLsObj &sheet, QStringList &lines);
    void DiffMaterials(TVstNode *node, const TLsObj &sheet, QStringList &lines);
    void DiffUnitRows(TVstNode *node, const TLsObj &sheet, bool textOnly, QStringList &lines);
    void CompareSheetBlock(TVstNode *node, const TLsObj &sheet, const TXMLTag &doc,
                           QStringList &lines);
    // Compares the current and previous blocks of Doc; true when a block was added.
    bool CompareBlocks(TVstNode *node, const TLsObj &sheet, const TXMLTag &doc, bool textOnly,
                       const QString &itemLine, QStringList &lines);
    void AddTreeHeader(TVstNode *node, const TLsObj &sheet, QStringList &lines);
    void ReadCalcLines(calcsheets::TDiffNList &list, const TXMLTag &xml, TXMLNode *block);
    void ReadTextLines(calcsheets::TDiffNList &list, const TXMLTag &xml, TXMLNode *block);
    // The caption and name of the live sheet No; empty when it is missing or deleted.
    QString LinkedSheetText(qint32 no);
    void Advance(int amount);

    TVstDisp &m_tree;
    std::unique_ptr<TDbTblTool> m_tool;
    const TTrObj *m_printed[5] = {};
    bool m_sheetHeaded = false;
    int m_position = 0;
};

} // namespace zq
