#pragma once
// The bulk rounding update: the conversion and quantity roundings of every node of the open
// design's tree are rebuilt from the node's own, the list master's and the tree master's
// settings, and stored where they changed.
#include <QLoggingCategory>
#include <QString>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcMarumeUpd)

namespace zq {

class TDbTblTool;
class TMemNodeView;
class TMstLstTRM;
class TTblLIM;
class TTblTRW;
class TVstDisp;
class TVstNode;
struct TTrObj;

// What the window shows while the update runs.
class IMarumeUpdProgress
{
public:
    virtual ~IMarumeUpdProgress() = default;
    // Minimum and position 0.
    virtual void Start(int maximum) = 0;
    // The node about to be treated: its caption shown, one step on, pending events processed.
    virtual void Step(const QString &caption) = 0;
};

// A rounding pair as stored in a tree row or a master row; empty texts mean the defaults.
struct TMarumeTexts
{
    QString Convert;  // CONVERTTBL
    QString Rounding; // TREEMARUME
    bool operator==(const TMarumeTexts &) const = default;
};

// The texts of Node after the update: its own texts overlaid by the list master's and then by
// the tree master item's (each only when not empty); a text equal to the defaults is empty.
TMarumeTexts MergeMarumeTexts(const TTrObj &node, const TMarumeTexts &own,
                              const TMarumeTexts &listMaster, const TMarumeTexts &treeMaster);

class TMarumeUpd
{
public:
    TMarumeUpd();
    ~TMarumeUpd();
    TMarumeUpd(const TMarumeUpd &) = delete;
    TMarumeUpd &operator=(const TMarumeUpd &) = delete;

    void Setup(TVstDisp &tree);
    // Asks whether to update when the tree master has rows for the design's system and
    // municipality: 1 for Yes; 2 for No, and after the error message when it has none.
    int Confirm();
    // Updates every node from the first top-level node on, hidden ones included.
    void Execute(IMarumeUpdProgress *progress = nullptr);
    // Rows written by the last run.
    int Written() const { return m_written; }

private:
    void UpdateNode(TVstNode *node, TTblTRW &rows, TTblLIM &lists);

    TVstDisp *m_tree = nullptr;
    std::unique_ptr<TDbTblTool> m_tool;
    std::unique_ptr<TMemNodeView> m_masters;
    std::unique_ptr<TMstLstTRM> m_list;
    qint16 m_category = 0;
    int m_written = 0;
};

} // namespace zq
