// What changed inside the game, newest first.
import { StagePanel } from "./StagePanel.tsx";

export const gameNews: readonly { title: string; date: string; lines: readonly string[] }[] = [
  {
    title: "Cadeira tem um gato só",
    date: "23/11/2026",
    lines: [
      "Uma cadeira ocupada é ocupada de verdade: quem tenta sentar em cima de outro gato fica no chão ao lado.",
      "Quem desconecta libera a cadeira na hora, e o aviso perto de uma cadeira tomada diz Ocupado.",
    ],
  },
  {
    title: "O Rei das Sombras chegou",
    date: "23/11/2026",
    lines: [
      "Novo traje exclusivo dos donos do jogo: cabelo branco longo até o peito, medalhão de lobo com os olhos vermelhos, alças de couro cruzadas, ombreiras de malha e espada nas costas.",
      "Cicatriz vermelha no rosto, do jeito que a lenda conta.",
      "No app de computador, quem está num grupo em chamada ganha uma janelinha na borda direita com as mensagens do grupo, com o rosto do gato de quem falou.",
    ],
  },
  {
    title: "Céu, relógio e lâmpada com interruptor",
    date: "23/11/2026",
    lines: [
      "Relógio de Brasília no topo, e o céu muda de cor conforme a hora.",
      "Clima do dia: cada dia amanhece com seu tempo — névoa ou chuva de vez em quando, céu limpo na maior parte.",
      "Lâmpadas agora têm interruptor: perto de braseiro, vela, lareira ou abajur, aperte E pra acender e apagar. Todo mundo vê.",
      'No menu de um gato (clique nele) tem "Mudo nos instrumentos": silencia só os sons dele pra você.',
      "Os donos do jogo comandam o clima pelo chat da cabana: /limpo, /nevoa, /chuva e /raio.",
      "Segurar Z pra ver o histórico não deixa mais o texto escapar da tela.",
    ],
  },
  {
    title: "Cabanas, conversa e um gato morcego",
    date: "23/11/2026",
    lines: [
      "Olhar suas mensagens não fecha mais o jogo: ele continua rodando escondido nas outras abas, e o gato fica na cabana.",
      "Fechar o app ou cair a conexão não joga o gato pra fora na hora: ele espera na cabana por até uma hora, e voltar dentro disso é como se nada tivesse acontecido.",
      'Cabanas agora são privadas: só quem o dono liberar pode entrar. Em Explorar tem o botão "Cabana privada / Visitas liberadas" pra abrir a sua.',
      "Segure Z pra ver o histórico da conversa da cabana.",
      "Três túnicas novas: de Fogo, da Floresta e da Água, com gorro pontudo — pros donos do jogo, na aba Trajes.",
      "A loja virou uma tela de verdade: pesquisa em cima, abas por categoria na esquerda e a ficha do item à direita.",
      "Ciclo de dia e noite: a luz da cabana acompanha a hora de Brasília, com amanhecer, entardecer e madrugada.",
      "As folhas das árvores balançam e a água da piscina ondula — a cabana respira.",
    ],
  },
  {
    title: "O jogo chegou (beta)",
    date: "23/11/2026",
    lines: [
      "Praça com os gatos, criação do seu gato, cabana pra decorar, instrumentos pra tocar e visitas aos amigos.",
      "Caixa das 21h com moedas, adubo e móveis, presente diário e missões da história.",
    ],
  },
];

export function GameNewsPanel({ onClose }: { onClose(): void }) {
  return (
    <StagePanel title="Novidades do jogo" onClose={onClose}>
      <p className="mb-4 text-sm opacity-80">
        Só o que mudou aqui dentro. As novidades da Murvela ficam nas Configurações.
      </p>
      <ol className="flex flex-col gap-4 border-l border-current/20 pl-4">
        {gameNews.map((entry, i) => (
          <li key={entry.title}>
            <div className="flex items-center gap-2">
              <h3 className="font-semibold">{entry.title}</h3>
              <span className="text-xs opacity-60">{entry.date}</span>
              {i === 0 && (
                <span className="rounded bg-[#2f9e63] px-1.5 text-[10px] font-semibold text-white">
                  agora
                </span>
              )}
            </div>
            <ul className="mt-1 list-disc pl-4 text-sm opacity-90">
              {entry.lines.map((line) => (
                <li key={line}>{line}</li>
              ))}
            </ul>
          </li>
        ))}
      </ol>
    </StagePanel>
  );
}
