/*
 * Holds the texture offsets of a finished calibration in the registry, beside the name of the
 * device they belong to. Recalling compares that name with measuredAdjustDevice, checks the
 * offsets, and only then overwrites textureAdjust and clears textureCalibrationPending. Keeping
 * stores the current textureAdjust. Both give up while measuredAdjustDevice is empty, so it has to
 * be set first.
 */
#include "render/measured_texture_adjust.h"

#include "core/registry_settings.h"
#include "render/engine_settings.h"
#include "render/texture_calibration.h"

std::string measuredAdjustDevice;

namespace {

constexpr const char* kMeasuredKey = "Graphics\\Textures\\Measured";
constexpr const char* kDeviceValue = "Device";
constexpr const char* kOffsetsValue = "Offsets";
constexpr u32 kDeviceNameBytes = 512;

bool IsCandidate(float value, const float (&candidates)[3]) {
  for (float candidate : candidates)
    if (value == candidate) return true;
  return false;
}

// Exact float comparison is meant: a measured offset is a copied candidate, so one stored value
// outside the three candidates, NaN included, rejects the whole set.
bool IsMeasurable(const CTextureAdjust& adjust) {
  for (int filter = 0; filter < 2; ++filter)
    if (!IsCandidate(adjust.xyLeft[filter], kCalibrationXyCandidates) ||
        !IsCandidate(adjust.xyRight[filter], kCalibrationXyCandidates) ||
        !IsCandidate(adjust.uvLeft[filter], kCalibrationUvCandidates) ||
        !IsCandidate(adjust.uvRight[filter], kCalibrationUvCandidates))
      return false;
  return true;
}

}  // namespace

bool RecallMeasuredTextureAdjust() {
  if (measuredAdjustDevice.empty()) return false;
  const CRegistryKeyPair measured(kMeasuredKey);
  char device[kDeviceNameBytes] = {};
  if (!measured.ReadString(kDeviceValue, device, sizeof device) || measuredAdjustDevice != device) return false;
  CTextureAdjust kept;
  if (!measured.ReadBinary(kOffsetsValue, &kept, sizeof kept) || !IsMeasurable(kept)) return false;
  textureAdjust = kept;
  textureCalibrationPending = 0;
  return true;
}

void KeepMeasuredTextureAdjust() {
  // Recall reads into 512 bytes including the terminator, so 511 characters is the longest name
  // kept.
  if (measuredAdjustDevice.empty() || measuredAdjustDevice.size() >= kDeviceNameBytes) return;
  const CRegistryKeyPair measured(kMeasuredKey);
  // The offsets first: a device name beside offsets of another device is never read back.
  measured.WriteString(kDeviceValue, "");
  measured.WriteBinary(kOffsetsValue, &textureAdjust, sizeof textureAdjust);
  measured.WriteString(kDeviceValue, measuredAdjustDevice.c_str());
}
