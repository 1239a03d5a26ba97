// Every component type, record, enum, engine module and start-up hook of engine/, in the order
// engine::registerTypes() registers them. The layering check (tools/check_layers.cmake) fails when
// a ZV_ registration in engine/ is missing here.
#include "engine/register_types.h"

#include "engine/core/registry.h"

#define ZV_ENGINE_REGISTRATIONS(X) \
    X(zvModule_store) \
    X(zvModule_web) \
    X(zvEnum_AnimatorParameterType) \
    X(zvRecord_AnimatorParameter) \
    X(zvType_Animator) \
    X(zvType_Animation) \
    X(zvType_AudioSource) \
    X(zvType_AudioListener) \
    X(zvModule_audio) \
    X(zvType_Camera) \
    X(zvRecord_SkyMaterial) \
    X(zvType_RenderSettings) \
    X(zvType_Component) \
    X(zvType_Behaviour) \
    X(zvType_NavMeshAgent) \
    X(zvType_Collider) \
    X(zvType_BoxCollider) \
    X(zvType_SphereCollider) \
    X(zvType_CapsuleCollider) \
    X(zvType_MeshCollider) \
    X(zvModule_physics) \
    X(zvEnum_ForceMode) \
    X(zvType_Rigidbody) \
    X(zvRecord_RaycastHit) \
    X(zvEnum_Surface) \
    X(zvType_MeshRenderer) \
    X(zvEnum_RenderLook) \
    X(zvType_RenderHint) \
    X(zvModule_scene_io) \
    X(zvModule_tweens) \
    X(zvEnum_TextAnchor) \
    X(zvEnum_ImageType) \
    X(zvEnum_FillMethod) \
    X(zvType_Graphic) \
    X(zvType_Text) \
    X(zvType_Image) \
    X(zvType_RawImage) \
    X(zvRecord_Rect) \
    X(zvType_Canvas) \
    X(zvType_RectTransform) \
    X(zvRecord_ClickAction) \
    X(zvType_Selectable) \
    X(zvType_Button) \
    X(zvType_Slider) \
    X(zvType_ScrollRect) \
    X(zvModule_button_keys) \
    X(zvOnRegister_web_limits) \
    X(zvModule_web_settings) \

ZV_LAYER_REGISTRATION(engine::registerTypes, ZV_ENGINE_REGISTRATIONS)
