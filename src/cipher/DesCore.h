#pragma once
// The Data Encryption Standard (FIPS 46) on 64-bit blocks, bits numbered from the most
// significant, and cipher block chaining (FIPS 81). Building blocks of clsDES; callers outside
// this folder use clsDES.
#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <functional>

namespace cipher::des {

// The sixteen 48-bit round subkeys, in the low bits.
using Subkeys = std::array<quint64, 16>;

// The key schedule (PC-1, left rotations, PC-2) of a 64-bit key; the parity bits are ignored.
Subkeys keySchedule(quint64 key);

quint64 encryptBlock(quint64 block, const Subkeys& subkeys);
quint64 decryptBlock(quint64 block, const Subkeys& subkeys);

// Big-endian block at data[0..7].
quint64 loadBlock(const char* data);
void storeBlock(char* data, quint64 block);

// Cipher block chaining over the complete 8-byte blocks of `data`, in place, with the given
// initialisation vector; bytes after the last complete block are left as they are. afterBlock,
// when given, is called with the offset of each block once it is done.
using BlockHook = std::function<void(qsizetype offset)>;
void cbcEncrypt(QByteArray& data, const Subkeys& subkeys, quint64 iv,
                const BlockHook& afterBlock = {});
void cbcDecrypt(QByteArray& data, const Subkeys& subkeys, quint64 iv,
                const BlockHook& afterBlock = {});

}  // namespace cipher::des
