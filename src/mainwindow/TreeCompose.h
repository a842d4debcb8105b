#pragma once
// A new design's first tree, built from the classes chosen in the registration form: for the
// 201 group the business classes of up to three works (main, incidental, compensation), for the
// other system classes the ranked business and construction classes of main and incidental
// works. Each chosen class brings its master branch down to 細別. Everything is written in one
// transaction, so a failure part-way leaves the design as it was before.
#include "database/TreeMaster.h"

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

// A node to insert: a master node with its HONFUTAIKUBN, and either the planned nodes below it
// or its whole master branch.
struct TComposeNode
{
    TMasterNode *Master = nullptr;
    qint16 HonFutai = 0;
    bool WholeBranch = false;
    std::vector<TComposeNode> Children;
};

// 201 group: for works i and kind j (list (i-1)*3 + j-1), each listed business class found at
// level 0, then every class whose code begins with "J9", all with HONFUTAIKUBN i*10 + j. Codes
// no class carries are skipped.
std::vector<TComposeNode> PlanWorksComposition(TMasterNodeView &masters,
                                               const std::array<QStringList, 9> &codes);
// Other classes: the main (11) and incidental (12) choices matched against the master level by
// level down to MaxLevel; a class chosen without chosen classes below gets its whole branch.
std::vector<TComposeNode> PlanClassComposition(TMasterNodeView &masters,
                                               const std::vector<TKEntryClass> &main,
                                               const std::vector<TKEntryClass> &incidental,
                                               int maxLevel);

class TTreeCompose
{
public:
    TTreeCompose(TDbZQ &db, TVstDisp &tree);

    // Runs once per node visited while inserting (the progress window's step).
    std::function<void()> Step;

    // Loads the open design's tree master, plans with Plan and inserts under the design node.
    // Returns the number of nodes inserted. Raises after taking every inserted node back out of
    // the tables and the view.
    int Compose(const std::function<std::vector<TComposeNode>(TMasterNodeView &)> &plan);
    // The same for the registration form's choice.
    int ComposeWorks(const std::array<QStringList, 9> &codes);
    int ComposeClasses(const std::vector<TKEntryClass> &main,
                       const std::vector<TKEntryClass> &incidental, int gyomuKubn);

private:
    void Insert(TVstNode *parent, TMasterNode *master, qint16 honFutai);
    void InsertPlanned(TVstNode *parent, const TComposeNode &node);
    TVstNode *InsertOne(TVstNode *parent, TMasterNode *master, qint16 honFutai);

    TDbZQ &m_db;
    TVstDisp &m_tree;
    TMstLstTRM m_list;
    TMemNodeView m_masters;
    TDbTblTool *m_tool = nullptr;
    std::vector<TVstNode *> m_inserted;
};

} // namespace zq
