/** Two accounts the suites seed and sign in as. */
export const ana = { email: "ana@exemplo.com.br", password: "senha-da-ana-1", username: "ana", name: "Ana" };
export const bia = { email: "bia@exemplo.com.br", password: "senha-da-bia-1", username: "bia", name: "Bia" };
