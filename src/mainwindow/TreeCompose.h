#pragma once
// A new design's first tree, built from the classes chosen in the registration form: for the
// 201 group the business classes of up to three works (main, incidental, compensation), for the
// other system classes the ranked business and construction classes of main and incidental
// works. Two selection trees over the tree master plan it: the source classes and the nodes to
// insert, each chosen class with its master branch down to 細別. Everything is written in one
// transaction, so a failure part-way leaves the design as it was before.
#include "controls/VstNodes.h"
#include "mainwindow/TrvSSlct.h"

#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace zq {

class TDbZQ;
class TDbTblTool;
class TVstDisp;
class TVstNode;
struct TKEntryClass;

// The bar of the window the composition runs in.
class ITreeComposeProgress
{
public:
    virtual ~ITreeComposeProgress() = default;
    virtual void SetRange(int maximum, int position) = 0;
    virtual int Maximum() const = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
    // Lets the window repaint.
    virtual void PumpMessages() = 0;
};

class TTreeCompose
{
public:
    TTreeCompose(TDbZQ &db, TVstDisp &tree);
    ~TTreeCompose();

    // Runs once per node visited while inserting.
    std::function<void()> Step;
    ITreeComposeProgress *Progress = nullptr;
    // No check images in the selection trees.
    bool ReadOnly = false;

    // The source classes (level 0, for the mechanical-equipment category down to level 2) and
    // the nodes to insert (down to 細別).
    TTrvSSlct &TrvSSlct() { return m_source; }
    TTrvSSlct &TrvSLoad() { return m_load; }

    // 201 group: for works i and kind j (list (i-1)*3 + j-1), each listed business class, then
    // every class whose code begins with "J9", all with HONFUTAIKUBN i*10 + j. Codes no class
    // carries are skipped. Returns the number of nodes inserted.
    int ComposeWorks(const std::array<QStringList, 9> &codes);
    // Other classes: the main (11) and incidental (12) choices matched against the source level
    // by level; a class chosen without chosen classes below gets its whole branch.
    int ComposeClasses(const std::vector<TKEntryClass> &main,
                       const std::vector<TKEntryClass> &incidental, int gyomuKubn);

private:
    int Compose(int sourceLevel, const std::function<void()> &buildLoad);
    void BuildWorksLoad(const std::array<QStringList, 9> &codes);
    void BuildClassLoad(const std::vector<TKEntryClass> &main,
                        const std::vector<TKEntryClass> &incidental);
    void OpenSource();
    void MatchClasses(TVstNode *parent, TVstNode *first, const std::vector<TKEntryClass> &chosen,
                      qint16 honFutai);
    void Advance(bool pump);
    void InsertLoad(TVstNode *parent, int startLevel);
    void Visit(TVstNode *node, TVstNode *parent, int startLevel);
    TVstNode *InsertOne(TVstNode *parent, TVstNode *loadNode);

    TDbZQ &m_db;
    TVstDisp &m_tree;
    TMstLstTRM m_list;
    TMemNodeView m_masters;
    TVstNodes m_sourceNodes;
    TVstNodes m_loadNodes;
    TTrvSSlct m_source{m_sourceNodes};
    TTrvSSlct m_load{m_loadNodes};
    TDbTblTool *m_tool = nullptr;
    std::vector<TVstNode *> m_inserted;
};

} // namespace zq
