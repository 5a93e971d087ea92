// Block attachments: at most three per owner, and their own short stream form.
#include "objects/block_attachments.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "map_object_fixture.h"
#include "support/object_form_writer.h"

namespace {

using namespace testing_support;

class BlockAttachmentTest : public MapObjectTest {
 protected:
  BlockAttachmentTest() {
    // The class given to LoadRecords matches the one in the mesh record.
    LoadRecords(0x201, {MeshRecord("Bunker", 0x201, {"Big"})});
    classes.Add<CMapObject>(kClassMapObject);
    classes.Add<CObjectAttachment>(kClassObjectAttachment, &CreatePooledAttachment);
    bunker = Make<CMapObject>("Bunker");
    // The bunker must cover more than one cell, or it would not reach across the block corner. The
    // cast is needed because ~ widens its operand to int.
    bunker->mapFlags &= u8(~kMapOneCell);
    bunker->PlaceAtCell(12, 12, 0, 0, 1);  // across a block corner: three attachments
  }
  // The bunker is taken off the map before its reference is given up.
  ~BlockAttachmentTest() override {
    bunker->Remove(0, nullptr);
    bunker->Release();
  }

  ScopedClasses classes;
  CMapObject* bunker = nullptr;
};

TEST_F(BlockAttachmentTest, AFourthAttachmentIsRefused) {
  // All slots must be taken first, so that the refusal below comes from the limit.
  for (i32 n = 0; n < kAttachmentSlots; ++n) ASSERT_NE(bunker->GetAttachment(n), nullptr);
  EXPECT_EQ(bunker->CreateAttachment(20, 20, 0), 0);
  // The refused attachment must not have been listed in the block either.
  EXPECT_EQ(ListSize(5, 5), 0);
}

TEST_F(BlockAttachmentTest, AnAttachmentSavesItsBaseItsCellAndItsOwnerOnly) {
  const std::vector<u8> bytes = SaveObject(bunker);
  // The owner is token 1; its attachments follow as tokens 2 to 4, each naming it again.
  for (i32 n = 0; n < kAttachmentSlots; ++n) {
    CObjectAttachment* attachment = bunker->GetAttachment(n);
    AttachmentForm form;
    form.base.flags = attachment->flags;
    form.base.referenceCount = attachment->GetRefCount();
    form.x = attachment->position.x;
    form.y = attachment->position.y;
    form.z = attachment->position.z;
    form.owner = LaterReference(1);
    // Tokens count on from the owner's 1, so slot 0 is token 2 and slot 2 is token 4. The bytes
    // are searched for each attachment because the owner's own data surrounds them.
    const std::vector<u8> expected =
        FirstReference(u32(2 + n), kClassObjectAttachment, BuildAttachmentData(form));
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()),
              bytes.end())
        << "attachment " << n;
  }

  CMapObject* loaded = LoadObject<CMapObject>(bytes, kClassMapObject);
  ASSERT_NE(loaded, nullptr);
  for (i32 n = 0; n < kAttachmentSlots; ++n) {
    CObjectAttachment* attachment = loaded->GetAttachment(n);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->container, loaded);
    // Neither the record nor the mesh is part of the short form, so both are null after loading.
    EXPECT_EQ(attachment->record, nullptr);
    EXPECT_EQ(attachment->GetMesh(0), nullptr);
    EXPECT_EQ(attachment->GetTopObject(), loaded);
  }
  // Saving the loaded copy again must give the same bytes, which also covers the owner's part of
  // the stream.
  EXPECT_EQ(SaveObject(loaded), bytes);
  // The destructor looks after the original bunker only, so the copy is let go here, attachments
  // first.
  loaded->ReleaseAttachment(-1);
  loaded->Release();
  loaded->Release();
}

}  // namespace
