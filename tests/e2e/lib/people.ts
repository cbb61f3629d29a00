/** Accounts the suites seed and sign in as. */
export const ana = { email: "ana@exemplo.com.br", password: "senha-da-ana-1", username: "ana", name: "Ana" };
export const bia = { email: "bia@exemplo.com.br", password: "senha-da-bia-1", username: "bia", name: "Bia" };
export const cid = { email: "cid@exemplo.com.br", password: "senha-do-cid-1", username: "cid", name: "Cid" };
