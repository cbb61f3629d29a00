// Makes a minisign-format Ed25519 key pair for signing updates.
//
// usage: murvela_update_keygen SECRET_KEY_FILE
// Writes the secret key (minisign's unencrypted form) to SECRET_KEY_FILE, readable by its owner only, and
// prints the public key as the updater setting wants it: the base64 of the public key file. The secret half
// never belongs in the repository.

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string base64(const unsigned char* bytes, std::size_t size) {
  std::vector<char> out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL));
  sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
  return out.data();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: murvela_update_keygen SECRET_KEY_FILE\n");
    return 2;
  }
  if (sodium_init() < 0) return 1;

  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES], keynum[8];
  crypto_sign_keypair(pk, sk);
  randombytes_buf(keynum, sizeof keynum);
  std::uint64_t key_id = 0;
  for (int i = 7; i >= 0; --i) key_id = (key_id << 8) | keynum[i];
  char id_text[17];
  std::snprintf(id_text, sizeof id_text, "%016" PRIX64, key_id);

  // Public key: "Ed" + key number + public key.
  std::vector<unsigned char> pub = {'E', 'd'};
  pub.insert(pub.end(), keynum, keynum + 8);
  pub.insert(pub.end(), pk, pk + sizeof pk);
  const std::string pub_file = "untrusted comment: minisign public key: " + std::string(id_text) + "\n" +
                               base64(pub.data(), pub.size()) + "\n";

  // Secret key, no key derivation: "Ed" "\0\0" "B2", salt, limits, key number, secret key, BLAKE2b checksum.
  std::vector<unsigned char> sec = {'E', 'd', 0, 0, 'B', '2'};
  sec.resize(sec.size() + 32 + 8 + 8, 0);
  sec.insert(sec.end(), keynum, keynum + 8);
  sec.insert(sec.end(), sk, sk + sizeof sk);
  std::vector<unsigned char> summed = {'E', 'd'};
  summed.insert(summed.end(), keynum, keynum + 8);
  summed.insert(summed.end(), sk, sk + sizeof sk);
  unsigned char checksum[32];
  crypto_generichash(checksum, sizeof checksum, summed.data(), summed.size(), nullptr, 0);
  sec.insert(sec.end(), checksum, checksum + sizeof checksum);
  const std::string sec_file = "untrusted comment: minisign secret key " + std::string(id_text) + "\n" +
                               base64(sec.data(), sec.size()) + "\n";
  sodium_memzero(sk, sizeof sk);

  const int fd = open(argv[1], O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0 || write(fd, sec_file.data(), sec_file.size()) != static_cast<ssize_t>(sec_file.size())) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  close(fd);
  std::printf("%s\n",
              base64(reinterpret_cast<const unsigned char*>(pub_file.data()), pub_file.size()).c_str());
  return 0;
}
