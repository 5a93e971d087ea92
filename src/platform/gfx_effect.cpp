// The effect object: the parsed text, the shaders' token streams and the device objects made
// from them, the parameters' values and the technique brackets.
#include "platform/gfx_effect.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx_effect_glsl.h"
#include "platform/gfx_effect_states.h"
#include "platform/gfx_effect_text.h"
#include "platform/gfx_shader_check.h"
#include "platform/gfx_standard.h"

namespace platform::gfx {
namespace {

// Compiles an effect text and runs its techniques on a device. CreateEffect hands the parsed
// source and token streams to an Effect, which makes device shaders only when MakeShader is first
// asked for them. Drawing goes Begin, Pass, End: Begin reads the states the current technique will
// change, Pass applies one pass, and End writes the saved values back. SetVector and SetTexture
// store values by parameter index for the passes to read. Handles, tokens and textures sit in
// lists parallel to the source's shaders and parameters, so one index serves them together.
u32 NameHash(std::string_view name) {
  u32 hash = 2166136261u;
  for (char c : name) {
    // Folds A to Z only, so "Fog" and "FOG" hash alike. Find compares hashes before it compares
    // text, so names that differ only in case must not get different hashes here.
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    hash = (hash ^ static_cast<u8>(lower)) * 16777619u;
  }
  return hash;
}

// One state to put back. For a render state the state field stays 0 and index alone names it; for
// a stage state index is the stage. The value is filled in by Begin.
struct SavedState {
  EffectStateKind kind = EffectStateKind::Render;
  u32 index = 0, state = 0, value = 0;
};

// What a technique's passes change, so End can put it back.
struct TouchedStates {
  std::vector<SavedState> states;  // render and stage states, each once
  bool vertexShader = false;
  bool pixelShader = false;
};

class Effect final : public IGfxEffect, public CountedObject {
 public:
  // The lists sized in the initializers read source_, not the moved-from argument, so source_ must
  // stay declared before handles_ and textures_.
  Effect(IGfxDevice* device, EffectSource source, std::vector<std::vector<u32>> functions,
         std::vector<std::vector<u32>> declarations)
      : device_(device), source_(std::move(source)), functions_(std::move(functions)),
        declarations_(std::move(declarations)), handles_(source_.shaders.size(), 0),
        textures_(source_.parameters.size(), nullptr) {
    device_->AddRef();
    // A device that does not answer leaves default capabilities, so the validity checks never read
    // a half-filled structure.
    if (device_->GetDeviceCaps(&caps_) != kGfxOk) caps_ = GfxCaps();
    for (u32 i = 0; i < source_.parameters.size(); ++i) names_.push_back({NameHash(source_.parameters[i].name), i});
    for (const EffectTechnique& technique : source_.techniques) touched_.push_back(Touched(technique));
  }
  // Shaders are deleted and textures released while the device reference is still held; that
  // reference has to go last.
  ~Effect() override {
    for (size_t i = 0; i < handles_.size(); ++i) {
      if (handles_[i] == 0) continue;
      if (source_.shaders[i].pixel) {
        device_->DeletePixelShader(handles_[i]);
      } else {
        device_->DeleteVertexShader(handles_[i]);
      }
    }
    for (IGfxTexture* texture : textures_) {
      if (texture != nullptr) texture->Release();
    }
    device_->Release();
  }
  ORVANTA_GFX_COUNTED

  GfxResult GetDesc(GfxEffectDesc* desc) override {
    if (desc == nullptr) return kGfxInvalidCall;
    *desc = GfxEffectDesc();
    desc->parameters = static_cast<u32>(source_.parameters.size());
    desc->techniques = static_cast<u32>(source_.techniques.size());
    for (const EffectShaderSource& shader : source_.shaders) {
      if (shader.name.empty()) continue;
      ++(shader.pixel ? desc->pixelShaders : desc->vertexShaders);
    }
    return kGfxOk;
  }

  GfxResult GetTechniqueDesc(u32 technique, GfxTechniqueDesc* desc) override {
    if (desc == nullptr || technique >= source_.techniques.size()) return kGfxInvalidCall;
    desc->name = source_.techniques[technique].name;
    desc->index = technique;
    desc->passes = static_cast<u32>(source_.techniques[technique].passes.size());
    return kGfxOk;
  }

  GfxResult FindNextValidTechnique(u32 first, GfxTechniqueDesc* desc) override {
    if (desc == nullptr || inBegin_) return kGfxInvalidCall;
    // A first at or past the technique count skips the loop and answers kGfxNotAvailable, so a
    // caller can walk on with the last found index plus 1. With 3 techniques and first 1,
    // techniques 1 and 2 are tried.
    for (u32 t = first; t < source_.techniques.size(); ++t) {
      if (Valid(source_.techniques[t])) return GetTechniqueDesc(t, desc);
    }
    return kGfxNotAvailable;
  }

  GfxResult SetTechnique(u32 technique) override {
    // Refused between Begin and End, because End and SetVector index by technique_ and must see
    // the technique that Begin saved states for.
    if (technique >= source_.techniques.size() || inBegin_) return kGfxInvalidCall;
    technique_ = technique;
    return kGfxOk;
  }

  GfxResult SetVector(const char* name, const GfxVector4* value) override {
    const u32 index = Find(name);
    if (index == kEffectNone || value == nullptr) return kGfxInvalidCall;
    EffectParameter& parameter = source_.parameters[index];
    if (parameter.type == EffectParameterType::Vector) {
      parameter.value[0] = value->x;
      parameter.value[1] = value->y;
      parameter.value[2] = value->z;
      parameter.value[3] = value->w;
    } else if (parameter.type == EffectParameterType::Float) {
      // A float takes x alone; the other three stored components keep their values.
      parameter.value[0] = value->x;
    } else {
      return kGfxInvalidCall;
    }
    // Outside a pass the value is only stored, and the next Pass reads it. Inside one, the
    // registers bound to this parameter are written again so the next draw sees the change.
    if (pass_ != kEffectNone) {
      for (const EffectState& state : source_.techniques[technique_].passes[pass_].states) {
        if (state.parameter == index) WriteConstants(state);
      }
    }
    return kGfxOk;
  }

  GfxResult SetTexture(const char* name, IGfxTexture* texture) override {
    const u32 index = Find(name);
    if (index == kEffectNone || source_.parameters[index].type != EffectParameterType::Texture) return kGfxInvalidCall;
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot release its last reference in between. The stage itself changes only at the next
    // Pass.
    if (texture != nullptr) texture->AddRef();
    if (textures_[index] != nullptr) textures_[index]->Release();
    textures_[index] = texture;
    return kGfxOk;
  }

  GfxResult GetVertexShader(const char* name, u32* handle) override { return NamedShader(name, false, handle); }
  GfxResult GetPixelShader(const char* name, u32* handle) override { return NamedShader(name, true, handle); }

  GfxResult Begin(u32* passes, u32 flags) override {
    if (passes == nullptr || flags != 0 || inBegin_ || source_.techniques.empty()) return kGfxInvalidCall;
    // Begin writes the current values into the technique's own prepared list, so no list is built
    // per draw.
    TouchedStates& touched = touched_[technique_];
    for (SavedState& saved : touched.states) {
      if (saved.kind == EffectStateKind::Render) {
        if (device_->GetRenderState(saved.index, &saved.value) != kGfxOk) saved.value = StartRenderState(saved.index, true);
      } else if (device_->GetTextureStageState(saved.index, saved.state, &saved.value) != kGfxOk) {
        saved.value = StartStageState(saved.index, saved.state);
      }
    }
    // kEffectNone means there is no vertex shader to restore. It is reset first so that a handle
    // from an earlier bracket is not put back by this End.
    savedVertexShader_ = kEffectNone;
    if (touched.vertexShader && device_->GetVertexShader(&savedVertexShader_) != kGfxOk) savedVertexShader_ = kEffectNone;
    *passes = static_cast<u32>(source_.techniques[technique_].passes.size());
    inBegin_ = true;
    return kGfxOk;
  }

  GfxResult Pass(u32 pass) override {
    const EffectTechnique& technique = source_.techniques.empty() ? kNoTechnique : source_.techniques[technique_];
    if (!inBegin_ || pass >= technique.passes.size()) return kGfxInvalidCall;
    GfxResult result = kGfxOk;
    // Remembers the first failure only. The remaining states are still applied, and the caller
    // gets that first result.
    auto keep = [&result](GfxResult r) {
      if (result == kGfxOk) result = r;
    };
    for (const EffectState& state : technique.passes[pass].states) {
      switch (state.kind) {
        case EffectStateKind::Render: keep(device_->SetRenderState(state.index, state.value)); break;
        case EffectStateKind::Stage: keep(device_->SetTextureStageState(state.index, state.state, state.value)); break;
        case EffectStateKind::Texture:
          // A texture parameter nobody set leaves what the caller bound on the stage.
          if (state.parameter == kEffectNone) {
            keep(device_->SetTexture(state.index, nullptr));
          } else if (textures_[state.parameter] != nullptr) {
            keep(device_->SetTexture(state.index, textures_[state.parameter]));
          }
          break;
        case EffectStateKind::VertexShader:
        case EffectStateKind::PixelShader: {
          // Without a shader of the effect, the value written in the state goes to the device as
          // the handle.
          u32 handle = state.value;
          if (state.shader != kEffectNone) {
            if (!MakeShader(state.shader)) {
              keep(kGfxInvalidCall);
              // Leaves the switch, so the device keeps its current shader and the pass goes on
              // with its next state.
              break;
            }
            handle = handles_[state.shader];
          }
          keep(state.kind == EffectStateKind::VertexShader ? device_->SetVertexShader(handle)
                                                           : device_->SetPixelShader(handle));
          break;
        }
        case EffectStateKind::VertexConstant:
        case EffectStateKind::PixelConstant: keep(WriteConstants(state)); break;
      }
    }
    // Set even when a state failed, so SetVector keeps updating this pass's constants until
    // another Pass or End.
    pass_ = pass;
    return result;
  }

  GfxResult End() override {
    if (!inBegin_) return kGfxInvalidCall;
    const TouchedStates& touched = touched_[technique_];
    for (const SavedState& saved : touched.states) {
      if (saved.kind == EffectStateKind::Render) {
        device_->SetRenderState(saved.index, saved.value);
      } else {
        device_->SetTextureStageState(saved.index, saved.state, saved.value);
      }
    }
    // Begin does not read the caller's pixel shader, so a caller that had one bound must set it
    // again after End.
    if (touched.pixelShader) device_->SetPixelShader(0);
    if (savedVertexShader_ != kEffectNone) device_->SetVertexShader(savedVertexShader_);
    inBegin_ = false;
    pass_ = kEffectNone;
    return kGfxOk;
  }

 private:
  static inline const EffectTechnique kNoTechnique{};

  // Runs once per technique at construction. Only render and stage states are listed; texture
  // bindings and constants are not, so after End they stay as the last pass left them.
  static TouchedStates Touched(const EffectTechnique& technique) {
    TouchedStates touched;
    for (const EffectPass& pass : technique.passes) {
      for (const EffectState& state : pass.states) {
        if (state.kind == EffectStateKind::VertexShader) touched.vertexShader = true;
        if (state.kind == EffectStateKind::PixelShader) touched.pixelShader = true;
        if (state.kind != EffectStateKind::Render && state.kind != EffectStateKind::Stage) continue;
        const u32 stateCode = state.kind == EffectStateKind::Stage ? state.state : 0;
        bool known = false;
        for (const SavedState& saved : touched.states) {
          // A state set in both pass 0 and pass 1 gives one entry, so Begin reads it once and End
          // writes it once.
          known = known || (saved.kind == state.kind && saved.index == state.index && saved.state == stateCode);
        }
        if (!known) touched.states.push_back({state.kind, state.index, stateCode, 0});
      }
    }
    return touched;
  }

  // Callers set the same few parameters by the same literal names for every draw: a name met
  // before at the same address with the same text is answered from the names recently met.
  u32 Find(const char* name) {
    if (name == nullptr) return kEffectNone;
    for (const RecentName& recent : recentNames_) {
      // The address alone is not enough, since a caller's buffer may be refilled with another
      // name; the text comparison catches that.
      if (recent.address == name && std::strcmp(recent.text.c_str(), name) == 0) return recent.index;
    }
    const std::string_view wanted(name);
    const u32 hash = NameHash(wanted);
    u32 found = kEffectNone;
    for (const auto& [nameHash, index] : names_) {
      // Different names can share a hash, so the text decides. With duplicate names the lowest
      // parameter index wins.
      if (nameHash == hash && EqualsNoCase(source_.parameters[index].name, wanted)) {
        found = index;
        break;
      }
    }
    // Drops the entry added first, not the one least used: a 17th name pushes out the first.
    if (recentNames_.size() >= kRecentNames) recentNames_.erase(recentNames_.begin());
    // Unknown names are kept too, as kEffectNone. This holds because the parameter list does not
    // change after construction.
    recentNames_.push_back({name, std::string(wanted), found});
    return found;
  }

  // Picks the values at the time of the call, either the state's literal or the parameter's
  // current value, which is why Pass and SetVector can share it.
  GfxResult WriteConstants(const EffectState& state) {
    const float* values = state.parameter == kEffectNone ? state.literal : source_.parameters[state.parameter].value;
    return state.kind == EffectStateKind::VertexConstant
               ? device_->SetVertexShaderConstant(state.index, values, state.registers)
               : device_->SetPixelShaderConstant(state.index, values, state.registers);
  }

  bool MakeShader(u32 index) {
    if (handles_[index] != 0) return true;
    u32 handle = 0;
    const GfxResult result = source_.shaders[index].pixel
                                 ? device_->CreatePixelShader(functions_[index].data(), &handle)
                                 : device_->CreateVertexShader(declarations_[index].data(), functions_[index].data(),
                                                               &handle, 0);
    // Handle 0 counts as a failure because 0 in handles_ means not made yet. Failures are not
    // recorded, so a later call tries again, perhaps under other render states.
    if (result != kGfxOk || handle == 0) return false;
    handles_[index] = handle;
    return true;
  }

  GfxResult NamedShader(const char* name, bool pixel, u32* handle) {
    if (name == nullptr || handle == nullptr) return kGfxInvalidCall;
    for (u32 i = 0; i < source_.shaders.size(); ++i) {
      const EffectShaderSource& shader = source_.shaders[i];
      // Unnamed shaders are skipped, so an empty name finds nothing. The first shader of the right
      // kind with a matching name is used.
      if (shader.pixel != pixel || shader.name.empty() || !EqualsNoCase(shader.name, name)) continue;
      if (!MakeShader(i)) return kGfxInvalidCall;
      *handle = handles_[i];
      return kGfxOk;
    }
    return kGfxInvalidCall;
  }

  bool StageStateFits(const EffectState& state) const {
    // Zero reported stages are treated as one.
    const u32 stages = caps_.maxTextureBlendStages > 0 ? caps_.maxTextureBlendStages : 1;
    // Past the last stage, only switching the color operation off is accepted. With 4 stages,
    // stage 4 passes with kTopDisable and fails with anything else.
    if (state.index >= stages && !(state.state == kTssColorOp && state.value == kTopDisable)) return false;
    if ((state.state == kTssColorOp || state.state == kTssAlphaOp) && state.value != kTopDisable) {
      // Operation n is bit n - 1 of the capabilities, so 4 tests the mask 8. The range check keeps
      // the shift within 0 to 31.
      return state.value >= 1 && state.value <= 32 && (caps_.textureOpCaps & (1u << (state.value - 1))) != 0;
    }
    return true;
  }

  bool Valid(const EffectTechnique& technique) {
    for (const EffectPass& pass : technique.passes) {
      // Each pass is judged from 0 for both shaders; handles set by an earlier pass are not
      // carried over.
      u32 vertexShader = 0, pixelShader = 0;
      bool programmable = false;
      for (const EffectState& state : pass.states) {
        switch (state.kind) {
          case EffectStateKind::VertexShader:
          case EffectStateKind::PixelShader: {
            u32 handle = state.value;
            if (state.shader != kEffectNone) {
              // Shaders made here stay in handles_ even if the technique fails later; passes reuse
              // them and the destructor deletes them.
              if (!MakeShader(state.shader)) return false;
              handle = handles_[state.shader];
            }
            (state.kind == EffectStateKind::VertexShader ? vertexShader : pixelShader) = handle;
            programmable = programmable || state.shader != kEffectNone;
            break;
          }
          case EffectStateKind::Stage:
            if (!StageStateFits(state)) return false;
            break;
          case EffectStateKind::VertexConstant:
            // With 96 registers, 4 constants from register 92 fit, while 4 from 93 do not.
            if (state.index + state.registers > caps_.maxVertexShaderConst) return false;
            break;
          default: break;
        }
      }
      // Linking is checked only when the pass uses a shader of the effect itself.
      if (programmable && device_->ValidateShaders(vertexShader, pixelShader) != kGfxOk) return false;
    }
    return true;
  }

  IGfxDevice* device_;
  GfxCaps caps_;
  EffectSource source_;
  std::vector<std::vector<u32>> functions_;     // per shader
  std::vector<std::vector<u32>> declarations_;  // per shader; empty for pixel shaders
  std::vector<u32> handles_;                    // per shader; 0 until the device made it
  std::vector<IGfxTexture*> textures_;          // per parameter
  std::vector<std::pair<u32, u32>> names_;      // parameter name hash, index
  struct RecentName {
    const char* address = nullptr;
    std::string text;
    u32 index = kEffectNone;
  };
  static constexpr size_t kRecentNames = 16;
  std::vector<RecentName> recentNames_;
  std::vector<TouchedStates> touched_;          // per technique
  // Starts at 0, so Begin without SetTechnique runs the first technique.
  u32 technique_ = 0;
  u32 pass_ = kEffectNone;
  bool inBegin_ = false;
  u32 savedVertexShader_ = kEffectNone;
};

}  // namespace

GfxResult CreateEffect(IGfxDevice* device, const void* text, u32 bytes, IGfxEffect** effect, std::string* errors) {
  std::string reason;
  if (errors == nullptr) errors = &reason;
  errors->clear();
  if (device == nullptr || text == nullptr || bytes == 0 || effect == nullptr) {
    *errors = "no device, text or effect to fill";
    return kGfxInvalidCall;
  }
  EffectSource source;
  std::vector<EffectShaderCode> code;
  // No GLSL is asked for, yet each shader is still translated, so one that cannot be is refused
  // here and not at its first draw.
  if (!CompileEffectText(std::string_view(static_cast<const char*>(text), bytes), &source, &code, nullptr, errors)) {
    return kGfxEffectInvalidText;
  }
  std::vector<std::vector<u32>> functions(source.shaders.size()), declarations(source.shaders.size());
  for (size_t i = 0; i < source.shaders.size(); ++i) {
    const EffectShaderSource& shader = source.shaders[i];
    functions[i] = std::move(code[i].function);
    // The default is worked out from the function tokens, so they must already have been moved
    // into functions.
    if (!shader.pixel) declarations[i] = shader.hasDeclaration ? shader.declaration : DefaultDeclaration(functions[i]);
  }
  *effect = new Effect(device, std::move(source), std::move(functions), std::move(declarations));
  return kGfxOk;
}

}  // namespace platform::gfx
