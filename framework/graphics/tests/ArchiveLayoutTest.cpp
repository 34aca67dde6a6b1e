// Every archived class of the framework writes its fields in the order its
// layout gives (ArchiveLayout.h): an object with a value of its own in every
// field is written and read back through the layout.
#include <gtest/gtest.h>

#include "framework/graphics/tests/ArchiveLayout.h"
#include "framework/graphics/tests/ParticleTestSupport.h"

using archivelayout::ExpectLayout;
using namespace wv::gui;
using namespace wv::graphics;

TEST(FrameworkArchiveLayout, EveryArchivedClassWritesItsFieldsInTheirPlaces) {
    ptest::TestResources resources;
    wv::lua::CLua machine("layout machine", false);
    // Widgets, through the pointer a composition holds them by.
    ExpectLayout<CBaseWidget, CWidgetComposition>(&machine);
    ExpectLayout<CBaseWidget, CBriskWidgetAgent>(&machine);
    ExpectLayout<CBaseWidget, CLabelWidget>(&machine);
    ExpectLayout<CBaseWidget, CImageWidget>(&machine);
    ExpectLayout<CBaseWidget, CButtonWidget>(&machine);
    ExpectLayout<CBaseWidget, CHyperlinkWidget>(&machine);
    ExpectLayout<CBaseWidget, CBaseWindow>(&machine);
    ExpectLayout<CBaseWidget, CEditWidget>(&machine);
    ExpectLayout<CBaseWidget, CLuaWindow>(&machine);
    ExpectLayout<CBaseWidget, CScrollWidget>(&machine);
    ExpectLayout<CBaseWidget, CSliderWidget>(&machine);
    ExpectLayout<CBaseWidget, CSliderWidget::CThumbImage>(&machine);
    ExpectLayout<CBaseWidget, CSliderWidget::CSliderImage>(&machine);
    ExpectLayout<CBaseWidget, CCheckboxWidget>(&machine);
    ExpectLayout<CBaseWidget, CCheckboxWidget::CCheckboxLabel>(&machine);
    ExpectLayout<CBaseWidget, CListWidget>(&machine);
    ExpectLayout<CBaseWidget, CFlashHintWidget>(&machine);
    ExpectLayout<CBaseWidget, CFlashWidget>(&machine);
    ExpectLayout<CBaseWidget, CParticleWidget>(&machine);
    // A picture, also held by a pointer of its own class.
    ExpectLayout<CImage, CImage>(&machine);
    // Particles, through the pointers a node holds them by.
    ExpectLayout<CParticleNode, CParticleNode>(&machine);
    ExpectLayout<CParticleNode, CTextParticleNode>(&machine);
    ExpectLayout<CParticleNode, CShapeParticleNode>(&machine);
    ExpectLayout<CParticleEmitter, CParticleEmitter>(&machine);
    ExpectLayout<CParticleEmitter, CLuaEmitter>(&machine);
    ExpectLayout<CParticleEmitter, CLuaParamStringEmitter>(&machine);
    ExpectLayout<CParticleAction, CParticleAction>(&machine);
    ExpectLayout<CParticleAction, CBezierMoveAction>(&machine);
    ExpectLayout<CParticleAction, CShapeAmuletMoveAction>(&machine);
    ExpectLayout<CParticleAction, CColorAction>(&machine);
    ExpectLayout<CParticleAction, CDieOnChildDiesAction>(&machine);
    ExpectLayout<CParticleAction, CSpiralMoveAction>(&machine);
    ExpectLayout<CParticleAction, CFadeAction>(&machine);
    ExpectLayout<CParticleAction, CChangeSizeAction>(&machine);
    ExpectLayout<CParticleAction, CCycleFadeAction>(&machine);
    ExpectLayout<CParticleAction, CLuaAction>(&machine);
    ExpectLayout<CParticleAction, CLuaStringAction>(&machine);
    ExpectLayout<CParticleAction, CMaskMoveAction>(&machine);
    ExpectLayout<CParticleAction, CMoveAction>(&machine);
    ExpectLayout<CParticleAction, CLineMoveAction>(&machine);
    ExpectLayout<CParticleAction, CRotateAction>(&machine);
    ExpectLayout<CParticleAction, CScaleAction>(&machine);
}
