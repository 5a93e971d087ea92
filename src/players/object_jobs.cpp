// The player's object jobs: the objects of one aircraft's drop while they fall, and the
// objects that took their places once they landed.
#include "objects/command_ids.h"
#include "objects/generic.h"
#include "objects/order.h"
#include "objects/commandable_object.h"
#include "players/player.h"

namespace {


// Follows a group of objects until what became of them has settled. AddJobObject enters each
// object in a job, and TickObjectJobs swaps an object that has left play for the one that emerged
// from it. Entry k of watched and entry k of successors describe the same object, so the arrays
// must grow and shrink together. The other methods only query a job; once the tick has removed it,
// they answer false or null.
bool InPlay(const CObjectRef<>& ref) {
  const CObjectBase* object = ref.Get();
  return object && (object->flags & kFlagActive);
}

bool IsBusyJoining(const CObjectRef<>& ref) {
  auto* unit = dynamic_cast<CCommandableObject*>(AsGenericOrNull(ref.Get()));
  const COrder* order = unit ? unit->GetCurrentOrder() : nullptr;
  return order && order->commandId == kCommandJoinDrop;
}

}  // namespace

// Points into objectJobs, so the result must not be kept across adding or removing a job.
CObjectJob* CPlayer::FindObjectJob(i32 jobId) {
  for (CObjectJob& job : objectJobs)
    if (job.jobId == jobId) return &job;
  return nullptr;
}

// An unknown id starts a new job under the counter's next number, not under the id passed in. The
// caller must use the returned id to add further objects; owner and parameter count only for the
// first.
i32 CPlayer::AddJobObject(CGeneric* owner, CGeneric* object, i32 jobId, i32 parameter) {
  CObjectJob* job = FindObjectJob(jobId);
  if (!job) {
    job = &objectJobs.AddNew();
    job->jobId = objectJobCounter++;
    job->owner.Reset(owner);
    job->parameter = parameter;
  }
  job->watched.Add(CObjectRef<>(object));
  job->successors.Add(CObjectRef<>());
  return job->jobId;
}

bool CPlayer::IsJobSettled(i32 jobId) {
  const CObjectJob* job = FindObjectJob(jobId);
  // Something having landed is not enough; a job created with parameter 0 never reports as
  // settled.
  return job && job->settled && job->parameter;
}

CGeneric* CPlayer::GetJobSuccessor(CGeneric* object, i32 jobId) {
  CObjectJob* job = FindObjectJob(jobId);
  if (!job) return nullptr;
  for (i32 k = 0; k < job->watched.GetSize() && k < job->successors.GetSize(); ++k) {
    // The first landed object leads the rest. It gets null itself, so it is never told to follow
    // itself.
    if (CGeneric* successor = AsGenericOrNull(job->successors[k].Get()))
      return successor == object ? nullptr : successor;
    // One of the drop still falls before any has landed.
    if (job->watched[k]) return nullptr;
  }
  return nullptr;
}

void CPlayer::TickObjectJobs() {
  for (i32 j = 0; j < objectJobs.GetSize();) {
    CObjectJob& job = objectJobs[j];
    if (job.owner && !(job.owner->flags & kFlagActive)) job.owner.Release();
    i32 alive = 0;
    i32 busy = 0;
    // The two arrays run in parallel; a damaged save may leave them of different lengths.
    while (job.successors.GetSize() < job.watched.GetSize()) job.successors.Add(CObjectRef<>());
    for (i32 k = 0; k < job.watched.GetSize();) {
      CObjectRef<>& watched = job.watched[k];
      CObjectRef<>& successor = job.successors[k];
      if (watched) {
        if (!InPlay(watched)) {
          // The emerged object must be asked for before the reference to the old one is released.
          COwnedObject* landed = AsOwnedObject(AsGenericOrNull(watched.Get()));
          successor.Reset(landed ? landed->FindEmergedObject() : nullptr);
          watched.Release();
          if (successor) job.settled = 1;
        } else {
          ++alive;
        }
      }
      // Also runs for a successor found just above, so it is checked and counted in the same tick.
      if (successor) {
        if (!InPlay(successor))
          successor.Release();
        else if (IsBusyJoining(successor))
          ++busy;
      }
      if (!watched && !successor) {
        job.watched.RemoveAt(k);
        job.successors.RemoveAt(k);
      } else {
        ++k;
      }
    }
    // The job ends when no pair is left, or when nothing falls and at most one unit is still
    // joining. With three landed and two joining it stays; when one of those finishes it goes.
    if (job.watched.IsEmpty() || (alive == 0 && busy <= 1)) {
      objectJobs.RemoveAt(j);
    } else {
      ++j;
    }
  }
}
