// The action table: one row per action code the model knows, with the code's constant
// (act<Constant>), its name (the action's element in the XML form, and after "Action" its name in
// messages) and its class. The rows name their classes without needing them, so the frame of the
// model derives the action names from them (SWFConsts.cpp) without depending on any action class;
// the action factory (CreateActionObject, ActionFactory.cpp) derives its makers from the same rows,
// and every class takes its code from its constant.
//
// Adding an action (a newcomer's whole list; each step names the test that fails without it):
//   - Without data: its row X(code, Name, version group) in QUILLON_PLAIN_ACTIONS below, and
//     nothing else: the constant, the class TSWFAction<Name>, its name, its maker and the checks of
//     its bytes and its element (ActionFactory.TheClassesWithoutDataComeFromOneTable) all come
//     from the row.
//   - With data:
//     1. Its row X(code, Constant, "Name", TSWFActionName) in QUILLON_CLASS_ACTIONS below, in
//        code order; it gives the constant act<Constant>, the name and the maker.
//     2. Its class in DataActions.h, taking act<Constant> as its code. A class of plain fields
//        needs no code of its own in DataActions.cpp: it derives from
//        TSWFFieldAction<TSWFActionName, TSWFAction, actConstant> (TSWFAction4 ... TSWFAction7 as
//        the base for a later version) and lists its fields, e.g. one UI16:
//          std::uint16_t Value = 0;
//          static constexpr std::tuple Fields{TActionField{&TSWFActionName::Value, "Value"}};
//        as TSWFActionGotoFrame does; a class of its own reads, writes and sends its XML in
//        DataActions.cpp, beside the others.
//     3. A row of an action stream holding it in tests/swf/actions/ActionStreamRows.h (its bytes,
//        its element names), and a row of its bytes and the exact element it writes in
//        tests/swf/actions/ActionXMLRows.h. Without them
//        ActionCoverage.EveryClassWithDataHasAStreamRowAndAnXMLRow names the class.
//     4. Its code and version in the table of ActionFactory.MinVersionOfTheClassesWithData
//        (tests/swf/actions/ActionClassesTest.cpp), which names a class it lacks.
//   Either kind: its code and name in the list of ActionNames.EveryCodeKeepsItsName
//   (tests/swf/SWFConstsTest.cpp), the list of the action names kept apart from this table, which
//   names an action it lacks.
//   The counts of the tests (the names of SWFConsts, the rows of the factory) are taken from
//   these two lists, so no count is to be changed.
#pragma once

#include <cstdint>

// The actions without data, X(code, Name, version group): the constant is act<Name>, the name
// the identifier, and the class TSWFAction<Name>, a TSWFPlainAction of the code and the group
// (PlainActions.h).
#define QUILLON_PLAIN_ACTIONS(X)                                                                   \
  X(0x04, NextFrame, 3) X(0x05, PreviousFrame, 3) X(0x06, Play, 3) X(0x07, Stop, 3)                 \
  X(0x08, ToggleQuality, 3) X(0x09, StopSounds, 3)                                                  \
  X(0x0A, Add, 4) X(0x0B, Subtract, 4) X(0x0C, Multiply, 4) X(0x0D, Divide, 4) X(0x0E, Equals, 4)   \
  X(0x0F, Less, 4) X(0x10, And, 4) X(0x11, Or, 4) X(0x12, Not, 4) X(0x13, StringEquals, 4)          \
  X(0x14, StringLength, 4) X(0x15, StringExtract, 4) X(0x17, Pop, 4) X(0x18, ToInteger, 4)          \
  X(0x1C, GetVariable, 4) X(0x1D, SetVariable, 4) X(0x20, SetTarget2, 4) X(0x21, StringAdd, 4)      \
  X(0x22, GetProperty, 4) X(0x23, SetProperty, 4) X(0x24, CloneSprite, 4) X(0x25, RemoveSprite, 4)  \
  X(0x26, Trace, 4) X(0x27, StartDrag, 4) X(0x28, EndDrag, 4) X(0x29, StringLess, 4)                \
  X(0x2D, FSCommand2, 4) X(0x30, RandomNumber, 4) X(0x31, MBStringLength, 4)                        \
  X(0x32, CharToAscii, 4) X(0x33, AsciiToChar, 4) X(0x34, GetTime, 4) X(0x35, MBStringExtract, 4)   \
  X(0x36, MBCharToAscii, 4) X(0x37, MBAsciiToChar, 4) X(0x9E, Call, 4)                              \
  X(0x3A, Delete, 5) X(0x3B, Delete2, 5) X(0x3C, DefineLocal, 5) X(0x3D, CallFunction, 5)           \
  X(0x3E, Return, 5) X(0x3F, Modulo, 5) X(0x40, NewObject, 5) X(0x41, DefineLocal2, 5)              \
  X(0x42, InitArray, 5) X(0x43, InitObject, 5) X(0x44, TypeOf, 5) X(0x45, TargetPath, 5)            \
  X(0x46, Enumerate, 5) X(0x47, Add2, 5) X(0x48, Less2, 5) X(0x49, Equals2, 5)                      \
  X(0x4A, ToNumber, 5) X(0x4B, ToString, 5) X(0x4C, PushDuplicate, 5) X(0x4D, StackSwap, 5)         \
  X(0x4E, GetMember, 5) X(0x4F, SetMember, 5) X(0x50, Increment, 5) X(0x51, Decrement, 5)           \
  X(0x52, CallMethod, 5) X(0x53, NewMethod, 5) X(0x60, BitAnd, 5) X(0x61, BitOr, 5)                 \
  X(0x62, BitXor, 5) X(0x63, BitLShift, 5) X(0x64, BitRShift, 5) X(0x65, BitURShift, 5)             \
  X(0x54, InstanceOf, 6) X(0x55, Enumerate2, 6) X(0x66, StrictEquals, 6) X(0x67, Greater, 6)        \
  X(0x68, StringGreater, 6)                                                                         \
  X(0x2A, Throw, 7) X(0x2B, CastOp, 7) X(0x2C, ImplementsOp, 7) X(0x69, Extends, 7)

// The actions with a class of their own, X(code, Constant, "name", class): those with data
// (DataActions.h), and the model's own raw action bytes and offset marker (ActionBase.h), whose
// name is no identifier.
#define QUILLON_CLASS_ACTIONS(X)                                                                   \
  X(0x81, GotoFrame, "GotoFrame", TSWFActionGotoFrame)                                              \
  X(0x83, GetURL, "GetURL", TSWFActionGetUrl)                                                       \
  X(0x87, StoreRegister, "StoreRegister", TSWFActionStoreRegister)                                  \
  X(0x88, ConstantPool, "ConstantPool", TSWFActionConstantPool)                                     \
  X(0x8A, WaitForFrame, "WaitForFrame", TSWFActionWaitForFrame)                                     \
  X(0x8B, SetTarget, "SetTarget", TSWFActionSetTarget)                                              \
  X(0x8C, GoToLabel, "GoToLabel", TSWFActionGoToLabel)                                              \
  X(0x8D, WaitForFrame2, "WaitForFrame2", TSWFActionWaitForFrame2)                                  \
  X(0x8E, DefineFunction2, "DefineFunction2", TSWFActionDefineFunction2)                            \
  X(0x8F, Try, "Try", TSWFActionTry)                                                                \
  X(0x94, With, "With", TSWFActionWith)                                                             \
  X(0x96, Push, "Push", TSWFActionPush)                                                             \
  X(0x99, Jump, "Jump", TSWFActionJump)                                                             \
  X(0x9A, GetURL2, "GetURL2", TSWFActionGetURL2)                                                    \
  X(0x9B, DefineFunction, "DefineFunction", TSWFActionDefineFunction)                               \
  X(0x9D, If, "If", TSWFActionIf)                                                                   \
  X(0x9F, GotoFrame2, "GotoFrame2", TSWFActionGotoFrame2)                                           \
  X(0xFE, ByteCode, "ByteCode", TSWFActionByteCode)                                                 \
  X(0xFF, OffsetMarker, "Offset marker (only for work)", TSWFOffsetMarker)

namespace swf {

// The code of every action of the table: actPlay, actGotoFrame, ..., actByteCode (raw action
// bytes), actOffsetMarker (a branch target, no bytes of its own).
#define QUILLON_PLAIN_ACTION_CODE(code, name, group) inline constexpr std::uint8_t act##name = code;
#define QUILLON_CLASS_ACTION_CODE(code, constant, name, cls) inline constexpr std::uint8_t act##constant = code;
QUILLON_PLAIN_ACTIONS(QUILLON_PLAIN_ACTION_CODE)
QUILLON_CLASS_ACTIONS(QUILLON_CLASS_ACTION_CODE)
#undef QUILLON_PLAIN_ACTION_CODE
#undef QUILLON_CLASS_ACTION_CODE

// Codes that the model gives meaning to beyond the table.
inline constexpr std::uint8_t actEnd = 0x00;
// Actions of this code and above carry a UI16 length and that many bytes of data.
inline constexpr std::uint8_t actWithLength = 0x80;

}  // namespace swf
