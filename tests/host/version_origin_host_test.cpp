// The origin this machine's version service renders for each file it is
// asked the version resource's size of, by the file's name as asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/answer_places.h"
#include "platform/host/facts/rendered_answers.h"
#include "platform/host/host_services.h"
#include "platform/version.h"
#include "tests/unit/pe_test_image.h"
#include "tests/unit/temporary_tree.h"

namespace {

using namespace platform;

TEST(VersionOrigin, EachFileAskedRendersWhereItsAnswerCameFromOrWhyItHasNone) {
  const velmar::testing::TemporaryTree tree;
  ASSERT_TRUE(tree.ok());
  // The bytes are copied by range, so zero bytes within the image do not cut the text short.
  const auto image = [](bool withVersion) {
    const auto bytes = velmar::testing::BuildPeImage({.withVersion = withVersion}).bytes;
    return std::string(bytes.begin(), bytes.end());
  };
  tree.Write("/versioned.dll", image(true));
  tree.Write("/plain.dll", image(false));
  // The literal is split because a hex escape takes every hex digit that follows: in one piece,
  // the E of ELF would become part of it.
  tree.Write("/libodbc.so.2", "\x7f" "ELF");
  tree.Write("/empty.so", "");
  tree.Folder("/folder.dll");
  const std::string& root = tree.Root();
  // A file, the kind of answer expected for it and the exact text rendered. The cases tell apart
  // an executable with and without the resource, files that are no executables, a folder and an
  // absent file.
  struct Case {
    std::string file;
    host::AnswerKind kind;
    std::string text;
  } const cases[] = {
      {root + "/versioned.dll", host::AnswerKind::kSource, "the version resource of " + root + "/versioned.dll"},
      {root + "/plain.dll", host::AnswerKind::kMissing,
       root + "/plain.dll is a Windows executable without a version resource"},
      {root + "/libodbc.so.2", host::AnswerKind::kNoCounterpart,
       "it has no version resource, which only Windows executables carry"},
      {root + "/empty.so", host::AnswerKind::kNoCounterpart,
       "it has no version resource, which only Windows executables carry"},
      {root + "/folder.dll", host::AnswerKind::kMissing, root + "/folder.dll is no file that can be read"},
      {root + "/absent.dll", host::AnswerKind::kMissing, root + "/absent.dll is no file that can be read"},
  };
  VersionResources& version = HostVersion();
  // The general version interface has no access to origins; the cast finds out whether this
  // service also offers them, and a null result ends the test before it is used.
  const auto* answering = dynamic_cast<const host::AnsweringService*>(&version);
  ASSERT_NE(answering, nullptr) << "this machine's version service renders no origins";
  for (const Case& c : cases) {
    DWORD handle = 1;
    const DWORD size = version.GetFileVersionInfoSizeA(c.file.c_str(), &handle);
    // Only a file whose version resource was found may report a size; each other kind goes with 0.
    EXPECT_EQ(size != 0, c.kind == host::AnswerKind::kSource) << c.file;
    host::AnswerOrigins rendered;
    answering->Answers().AddTo(rendered);
    // The file's name as asked is part of the key, so each case finds its own answer even when the
    // service also renders those of earlier files.
    const auto found = rendered.find(answers::AnswerPlace(answers::kGetFileVersionInfoSize, answers::kResult, c.file));
    ASSERT_NE(found, rendered.end()) << c.file;
    EXPECT_EQ(found->second.kind, c.kind) << c.file;
    EXPECT_EQ(found->second.text, c.text) << c.file;
  }
}

}  // namespace
