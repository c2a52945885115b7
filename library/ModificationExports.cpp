// Exports of the flank-modification subsystem: CrowningArc (registry class 17) and the profile
// point check (ProfileCheckModule).
#include "frame/Export.h"
#include "modification/CrowningArc.h"
#include "modification/ProfileCheckModule.h"

namespace {
using krv::frame::MemberCall;
using krv::frame::PropertyGet;
using krv::frame::PropertyLet;
using krv::modification::CrowningArc;
}  // namespace

// CrowningArc: factory, release, the eight fields and the eight methods (#VALUE! on an error).
KRV_EXPORT(Factory, CrowningArc_Initialize, krv::frame::NoStep<CrowningArc>)
KRV_EXPORT(Release, CrowningArc_Terminate, krv::frame::NoStep<CrowningArc>)
KRV_EXPORT(Property, CrowningArc_Let_X1, PropertyLet<&CrowningArc::X1>)
KRV_EXPORT(Property, CrowningArc_Let_Y1, PropertyLet<&CrowningArc::Y1>)
KRV_EXPORT(Property, CrowningArc_Let_X2, PropertyLet<&CrowningArc::X2>)
KRV_EXPORT(Property, CrowningArc_Let_Y2, PropertyLet<&CrowningArc::Y2>)
KRV_EXPORT(Property, CrowningArc_Let_X3, PropertyLet<&CrowningArc::X3>)
KRV_EXPORT(Property, CrowningArc_Let_Y3, PropertyLet<&CrowningArc::Y3>)
KRV_EXPORT(Property, CrowningArc_Let_Crowning, PropertyLet<&CrowningArc::Crowning>)
KRV_EXPORT(Property, CrowningArc_Let_TipArcRadius, PropertyLet<&CrowningArc::TipArcRadius>)
KRV_EXPORT(Property, CrowningArc_Get_X1, PropertyGet<&CrowningArc::X1>)
KRV_EXPORT(Property, CrowningArc_Get_Y1, PropertyGet<&CrowningArc::Y1>)
KRV_EXPORT(Property, CrowningArc_Get_X2, PropertyGet<&CrowningArc::X2>)
KRV_EXPORT(Property, CrowningArc_Get_Y2, PropertyGet<&CrowningArc::Y2>)
KRV_EXPORT(Property, CrowningArc_Get_X3, PropertyGet<&CrowningArc::X3>)
KRV_EXPORT(Property, CrowningArc_Get_Y3, PropertyGet<&CrowningArc::Y3>)
KRV_EXPORT(Property, CrowningArc_Get_Crowning, PropertyGet<&CrowningArc::Crowning>)
KRV_EXPORT(Property, CrowningArc_Get_TipArcRadius, PropertyGet<&CrowningArc::TipArcRadius>)
KRV_EXPORT(ClassMember, CrowningArc_CrowningRadius, MemberCall<&CrowningArc::CrowningRadius>::Call)
KRV_EXPORT(ClassMember, CrowningArc_CrowningCenter, MemberCall<&CrowningArc::CrowningCenter>::Call)
KRV_EXPORT(ClassMember, CrowningArc_MaxTipArcRadius, MemberCall<&CrowningArc::MaxTipArcRadius>::Call)
KRV_EXPORT(ClassMember, CrowningArc_TipArcSide, MemberCall<&CrowningArc::TipArcSide>::Call)
KRV_EXPORT(ClassMember, CrowningArc_TipArcCenter, MemberCall<&CrowningArc::TipArcCenter>::Call)
KRV_EXPORT(ClassMember, CrowningArc_TipArcEndPoint, MemberCall<&CrowningArc::TipArcEndPoint>::Call)
KRV_EXPORT(ClassMember, CrowningArc_ThreePointArcCenter, MemberCall<&CrowningArc::ThreePointArcCenter>::Call)
KRV_EXPORT(ClassMember, CrowningArc_ThreePointArcCrowning, MemberCall<&CrowningArc::ThreePointArcCrowning>::Call)

// ProfileCheckModule: the three functions give #VALUE! on an error, CheckTipArc ends quietly.
KRV_EXPORT(WorksheetFunction, ProfileCheckModule_CheckedProfilePoints, krv::modification::CheckedProfilePoints)
KRV_EXPORT(Command, ProfileCheckModule_CheckTipArc, krv::modification::CheckTipArc)
KRV_EXPORT(WorksheetFunction, ProfileCheckModule_ShapeProfilePoints, krv::modification::ShapeProfilePoints)
KRV_EXPORT(WorksheetFunction, ProfileCheckModule_ProfileXAtRollLength, krv::modification::ProfileXAtRollLength)
