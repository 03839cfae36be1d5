// The shape spawner: fills the containers under the board from a weighted, shuffled bag of
// template ids, slides shapes in and out, packs the offered shapes towards the first
// container, turns shapes in ROTATE mode, and after every refill runs the fit check that
// reports a stuck game. The bag lasts the whole game (refills, shuffles and turns draw on).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Rules.h"
#include "core/ShapeBlockList.h"
#include "platform/Ref.h"
#include "platform/Singleton.h"

namespace game {

class ShapeInfo;

// What the refill's fit check needs of the play field: whether the board may be judged now
// (in play, every move shown), holding the check until it may, the board, and the verdict.
class IFitCheckHost {
 public:
  virtual bool MayJudgeBoard() = 0;
  virtual void HoldFitCheck() = 0;
  virtual const Board& BoardNow() const = 0;
  virtual void OnUnableToPlaceShape() = 0;

 protected:
  ~IFitCheckHost() = default;
};

class BlockShapeSpawner : public platform::Singleton<BlockShapeSpawner> {
 public:
  BlockShapeSpawner();

  bool keepFilledAlways = false;
  // The play field whose board the refill's fit check judges (set by its prefab; it outlives
  // the spawner). Without one, no check runs.
  IFitCheckHost* fitHost = nullptr;
  std::shared_ptr<ShapeBlockList> shapeBlockList;       // CLASSIC, TIMED, BLAST, ROTATE
  std::shared_ptr<ShapeBlockList> shapeBlockList_Plus;  // ADVANCE
  std::shared_ptr<ShapeBlockList> _tutorList1;
  std::shared_ptr<ShapeBlockList> _tutorList2;
  std::shared_ptr<ShapeBlockList> ActiveShapeBlockModule;
  std::vector<platform::Ref<platform::GameObject>> ShapeContainers;
  std::vector<int> shapeBlockProbabilityPool;
  bool hasPool = false;  // the pool exists (it may still be empty)
  int shapeBlockPoolCount = 1;
  std::map<int, int> rotateDict;
  static constexpr float kTurnDuration = 0.12f;  // the shown quarter turn (looks only)

  // Chooses the catalogue of the current mode (its own creation step: not registered).
  void Awake() override;
  void Start() override;

  void createShapeBlockProbabilityList();
  void AddShapeInProbabilityPool(int blockID, int probability);
  void FillShapeContainer();
  void AddRandomShapeToContainer(platform::GameObject* container);
  void CreateShapeWithID(platform::GameObject* container, int shapeID);
  void ReorderShapes();
  void ShuffleShapes();
  void RotateShape(ShapeInfo* shape);
  void RespawnShape(ShapeInfo* shape);
  void RespawnShape(int shapeID);
  void CheckOnBoardShapeStatus();
  void SetSpitesToShapes();
  // Saved game: the shape-list string ("12,-1,7") and its restore.
  std::string GetAllOnBoardShapeNames() const;
  void SetupPreviousSessionShapes();
  void ChangeTutorShapes();

  // The shape a container offers (not one being thrown away), or nullptr.
  static ShapeInfo* ShapeIn(const platform::GameObject* container);
  ShapeInfo* ShapeInContainer(size_t index) const;

 private:
  platform::GameObject* Spawn(platform::GameObject* container, int shapeID);

  // Kept for their capacity: the fit check's shapes, the containers ReorderShapes empties.
  std::vector<ShapeInfo*> offered_;
  std::vector<rules::Offset> offsets_;
  std::vector<platform::GameObject*> emptyContainers_;
};

}  // namespace game
