// The session's data channels: their closing on a player's leave and at the session's end.
#include "net/transfer_channels.h"

#include "net/file_transfer.h"
#include "net/net_session.h"
#include "net/transfer_receiver.h"
#include "net/transfer_sender.h"

CNetTransfers::CNetTransfers() : readerFactory(MakeFileReceiver) {}
CNetTransfers::~CNetTransfers() = default;

void CloseTransferSenders(u32 peerId, CNetSession& net) {
  // Each close takes the channel out of the map, so the first one left is the next.
  while (CNetTransferFile* channel = net.transfers.senders.FirstOf(peerId)) {
    CRefPtr<CNetTransferFile> hold(channel);
    channel->Close();
  }
}

void CloseTransferReceivers(u32 peerId, CNetSession& net) {
  while (CNetTransferReceiver* receiver = net.transfers.receivers.FirstOf(peerId)) {
    CRefPtr<CNetTransferReceiver> hold(receiver);
    receiver->Reset();
    net.transfers.receivers.Remove(peerId, receiver->ChannelId());
  }
}

void CloseAllTransfers(CNetSession& net) {
  u32 peerId = 0;
  while (net.transfers.senders.FirstPlayer(&peerId)) CloseTransferSenders(peerId, net);
  while (net.transfers.receivers.FirstPlayer(&peerId)) CloseTransferReceivers(peerId, net);
}
