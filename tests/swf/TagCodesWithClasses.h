// The tag codes that have a class of their own, as the format's tag list names them: the
// statement, written apart from the registration table and the tag facts, of which codes the model
// reads as objects, with each code's name and class. The registration tests compare the table
// with this list code for code (TagRegistry.EveryModelledCodeHasItsClassAndRow), so a class added
// or lost in swf/ shows here; a family that is missing from the table as a whole is named by its
// line (TagRegistry.EveryFamilyOfTheListIsRegistered).
//
// Adding a tag class: its code, name and class in its family's line, in code order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace swftest {

struct TTagCodeWithClass {
  std::uint16_t Code;
  std::string_view Name;
  // The class's name, as the code spells it.
  std::string_view Class;
};

struct TTagFamilyCodes {
  // The family's files: swf/tags/<Family>.h and .cpp.
  std::string_view Family;
  std::initializer_list<TTagCodeWithClass> Codes;
};

inline const TTagFamilyCodes TagCodesWithClasses[] = {
    {"ControlTags",
     {{0, "End", "TSWFEnd"},
      {1, "ShowFrame", "TSWFShowFrame"},
      {9, "SetBackgroundColor", "TSWFSetBackgroundColor"},
      {24, "Protect", "TSWFProtect"},
      {41, "ProductInfo", "TSWFProductInfo"},
      {43, "FrameLabel", "TSWFFrameLabel"},
      {56, "ExportAssets", "TSWFExportAssets"},
      {57, "ImportAssets", "TSWFImportAssets"},
      {58, "EnableDebugger", "TSWFEnableDebugger"},
      {64, "EnableDebugger2", "TSWFEnableDebugger2"},
      {65, "ScriptLimits", "TSWFScriptLimits"},
      {66, "SetTabIndex", "TSWFSetTabIndex"},
      {69, "FileAttributes", "TSWFFileAttributes"},
      {71, "ImportAssets2", "TSWFImportAssets2"},
      {76, "SymbolClass", "TSWFSymbolClass"},
      {77, "Metadata", "TSWFMetadata"},
      {78, "DefineScalingGrid", "TSWFDefineScalingGrid"},
      {86, "DefineSceneAndFrameLabelData", "TSWFDefineSceneAndFrameLabelData"}}},
    {"BinaryData", {{87, "DefineBinaryData", "TSWFDefineBinaryData"}}},
    {"Sprite", {{39, "DefineSprite", "TSWFDefineSprite"}}},
    {"ActionTags", {{12, "DoAction", "TSWFDoAction"}, {59, "DoInitAction", "TSWFDoInitAction"}}},
    {"ABCTags", {{82, "DoABC", "TSWFDoABC"}}},
    {"Placement",
     {{4, "PlaceObject", "TSWFPlaceObject"},
      {5, "RemoveObject", "TSWFRemoveObject"},
      {26, "PlaceObject2", "TSWFPlaceObject2"},
      {28, "RemoveObject2", "TSWFRemoveObject2"},
      {70, "PlaceObject3", "TSWFPlaceObject3"}}},
    {"Shapes",
     {{2, "DefineShape", "TSWFDefineShape"},
      {22, "DefineShape2", "TSWFDefineShape2"},
      {32, "DefineShape3", "TSWFDefineShape3"},
      {83, "DefineShape4", "TSWFDefineShape4"}}},
    {"MorphShapes",
     {{46, "DefineMorphShape", "TSWFDefineMorphShape"}, {84, "DefineMorphShape2", "TSWFDefineMorphShape2"}}},
    {"Bitmaps",
     {{6, "DefineBits", "TSWFDefineBits"},
      {8, "JPEGTables", "TSWFJPEGTables"},
      {20, "DefineBitsLossless", "TSWFDefineBitsLossless"},
      {21, "DefineBitsJPEG2", "TSWFDefineBitsJPEG2"},
      {35, "DefineBitsJPEG3", "TSWFDefineBitsJPEG3"},
      {36, "DefineBitsLossless2", "TSWFDefineBitsLossless2"}}},
    {"Fonts",
     {{10, "DefineFont", "TSWFDefineFont"},
      {13, "DefineFontInfo", "TSWFDefineFontInfo"},
      {48, "DefineFont2", "TSWFDefineFont2"},
      {62, "DefineFontInfo2", "TSWFDefineFontInfo2"},
      {73, "DefineFontAlignZones", "TSWFDefineFontAlignZones"},
      {74, "CSMTextSettings", "TSWFCSMTextSettings"},
      {75, "DefineFont3", "TSWFDefineFont3"},
      {88, "DefineFontName", "TSWFDefineFontName"}}},
    {"Texts",
     {{11, "DefineText", "TSWFDefineText"},
      {33, "DefineText2", "TSWFDefineText2"},
      {37, "DefineEditText", "TSWFDefineEditText"}}},
    {"ButtonTags",
     {{7, "DefineButton", "TSWFDefineButton"},
      {17, "DefineButtonSound", "TSWFDefineButtonSound"},
      {23, "DefineButtonCxform", "TSWFDefineButtonCxform"},
      {34, "DefineButton2", "TSWFDefineButton2"}}},
    {"Sounds",
     {{14, "DefineSound", "TSWFDefineSound"},
      {15, "StartSound", "TSWFStartSound"},
      {18, "SoundStreamHead", "TSWFSoundStreamHead"},
      {19, "SoundStreamBlock", "TSWFSoundStreamBlock"},
      {45, "SoundStreamHead2", "TSWFSoundStreamHead2"},
      {89, "StartSound2", "TSWFStartSound2"}}},
    {"Video", {{60, "DefineVideoStream", "TSWFDefineVideoStream"}, {61, "VideoFrame", "TSWFVideoFrame"}}},
};

}  // namespace swftest
