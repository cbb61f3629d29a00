// The release notes compiled into the page, newest first. A release adds its entry on top, with the same
// version as the program's.

export interface ChangelogEntry {
  version: string;
  /** Day/month/year. */
  date: string;
  title: string;
  items: readonly string[];
}

export const CHANGELOG: readonly ChangelogEntry[] = [
  {
    version: "0.1.172",
    date: "28/11/2026",
    title: "Chefe com ataques novos",
    items: [
      "O chefe da masmorra ganhou três ataques novos: investida, chuva de sombras e o grito que atordoa.",
      "Os ataques do chefe agora avisam antes, com um brilho no chão onde vão cair.",
      "A vida do chefe aparece numa barra no topo durante a luta.",
      "Consertado o gato que às vezes ficava parado depois de morrer na masmorra.",
      "Quem cai na luta contra o chefe volta como fantasminha para torcer pelo grupo.",
    ],
  },
  {
    version: "0.1.171",
    date: "28/11/2026",
    title: "Masmorra, chefe e skills novas",
    items: [
      "A masmorra chegou: cinco salas seguidas, com o chefe no fim.",
      "Cada traje agora tem uma skill própria, usada com a tecla Q.",
      "Os monstros da masmorra deixam itens que não aparecem em outro lugar.",
      "As salas da masmorra mudam de ordem a cada entrada.",
    ],
  },
  {
    version: "0.1.170",
    date: "28/11/2026",
    title: "Ajustes na masmorra",
    items: [
      "A porta da masmorra não fecha mais na cara de quem ficou para trás.",
      "O grupo inteiro volta para a casa quando todos caem.",
      "O botão de sair da masmorra pede confirmação.",
    ],
  },
  {
    version: "0.1.169",
    date: "28/11/2026",
    title: "Arena de Treino",
    items: [
      "A Arena de Treino deixa testar as skills contra um boneco que não revida.",
      "O boneco mostra o dano de cada golpe por cima da cabeça.",
      "Dá para entrar na Arena de Treino sozinho, sem grupo.",
      "As skills mostram o tempo de recarga na barra de baixo.",
    ],
  },
  {
    version: "0.1.168",
    date: "28/11/2026",
    title: "Histórico do chat do jogo consertado",
    items: [
      "O histórico do chat do jogo voltou a carregar ao entrar na casa.",
      "Mensagens antigas não aparecem mais repetidas quando a conexão volta.",
      "O chat do jogo rola sozinho até a mensagem mais nova.",
    ],
  },
  {
    version: "0.1.167",
    date: "28/11/2026",
    title: "Poderes dos trajes",
    items: [
      "Cada traje agora dá um poder: mais vida, mais velocidade ou mais dano.",
      "O poder do traje aparece na descrição dele na loja.",
      "Trocar de traje no meio da luta não é mais possível, para ninguém abusar.",
      "Os trajes com poder ganharam um brilho na loja.",
    ],
  },
  {
    version: "0.1.166",
    date: "27/11/2026",
    title: "Voltou a abrir com o Windows",
    items: [
      "A Murvela voltou a abrir sozinha com o Windows para quem ligou essa opção.",
      "A opção de iniciar com o sistema agora mostra se funcionou.",
      "O app abre escondido na bandeja quando inicia com o sistema.",
    ],
  },
  {
    version: "0.1.165",
    date: "26/11/2026",
    title: "Correções rápidas",
    items: [
      "O som de entrar na sala não toca mais duas vezes.",
      "O contador de mensagens não lidas some quando você lê a conversa em outro aparelho.",
      "A lista de amigos não some mais depois de reconectar.",
    ],
  },
  {
    version: "0.1.164",
    date: "26/11/2026",
    title: "Configurações novas e móveis mais caros",
    items: [
      "As configurações foram reorganizadas em seções, com busca no topo.",
      "Os móveis raros da loja ficaram mais caros, e os comuns mais baratos.",
      "A seção Aparência ganhou o modo desempenho, para computadores mais lentos.",
      "Cada seção das configurações tem atalhos para as partes dela.",
      "A busca das configurações entende palavras sem acento.",
    ],
  },
  {
    version: "0.1.163",
    date: "26/11/2026",
    title: "Natal mais cedo e a chamada numa janelinha",
    items: [
      "O Natal chegou mais cedo: neve, pisca-pisca e a Murvela de gorro.",
      "A chamada agora pode ficar numa janelinha por cima do jogo.",
      "A janelinha da chamada mostra quem está falando, com o microfone de cada um.",
      "A janelinha da chamada pode ser desligada nas configurações de voz.",
    ],
  },
  {
    version: "0.1.162",
    date: "26/11/2026",
    title: "Pequenos consertos",
    items: [
      "A janelinha da chamada lembra onde você a deixou.",
      "A neve para de cair quando tem vídeo na sala.",
      "Os sininhos de Natal respeitam o botão de sons da interface.",
    ],
  },
  {
    version: "0.1.161",
    date: "25/11/2026",
    title: "O gato fala o que você digita",
    items: [
      "O que você digita no chat do jogo aparece num balão em cima do seu gato.",
      "Os balões somem sozinhos depois de alguns segundos.",
      "O balão do gato respeita quem você silenciou.",
    ],
  },
  {
    version: "0.1.160",
    date: "25/11/2026",
    title: "Janelinha do grupo desligada",
    items: [
      "A janelinha do grupo ficou desligada até a gente consertar o que ela travava.",
      "Quem já tinha a janelinha aberta pode fechar pelo ícone da bandeja.",
      "A janelinha do grupo volta numa versão futura.",
    ],
  },
  {
    version: "0.1.159",
    date: "25/11/2026",
    title: "Widget do grupo pela casa",
    items: [
      "A janelinha do grupo agora mostra onde cada gato está na casa.",
      "Clicar num gato da janelinha leva você até ele.",
      "A janelinha fica transparente quando o mouse passa por cima.",
      "A posição da janelinha do grupo é lembrada.",
    ],
  },
  {
    version: "0.1.158",
    date: "23/11/2026",
    title: "Cadeira tem um gato só",
    items: [
      "Só um gato senta em cada cadeira agora.",
      "Quem tentar sentar numa cadeira ocupada fica ao lado dela.",
      "Levantar da cadeira é só andar para qualquer lado.",
    ],
  },
  {
    version: "0.1.157",
    date: "23/11/2026",
    title: "Widget do grupo e o Rei das Sombras",
    items: [
      "A janelinha do grupo mostra a vida e o nível de cada um.",
      "O Rei das Sombras apareceu na masmorra, só para grupos de três ou mais.",
      "Vencer o Rei das Sombras dá um traje novo.",
      "O Rei das Sombras tem uma música própria.",
    ],
  },
  {
    version: "0.1.156",
    date: "23/11/2026",
    title: "Ajustes no grupo",
    items: [
      "Sair do grupo não deixa mais o seu gato preso na sala dos outros.",
      "O convite para o grupo expira depois de um minuto.",
      "O grupo mostra quem é o líder com uma coroa.",
    ],
  },
  {
    version: "0.1.154",
    date: "23/11/2026",
    title: "Menos travadas",
    items: [
      "O jogo carrega a casa mais rápido na primeira vez.",
      "Os móveis que estão fora da tela não são mais desenhados.",
      "O jogo gasta menos memória com a casa cheia de móveis.",
    ],
  },
  {
    version: "0.1.153",
    date: "23/11/2026",
    title: "Histórico do chat e modo desempenho",
    items: [
      "O chat do jogo agora guarda o histórico de cada casa.",
      "Modo desempenho: menos animação e vidro, para computador mais lento.",
      "No modo desempenho os GIFs das mensagens ficam parados até passar o mouse.",
      "As animações também ficam de fora no modo desempenho.",
    ],
  },
  {
    version: "0.1.152",
    date: "23/11/2026",
    title: "Beta do jogo e Natal na Murvela",
    items: [
      "O jogo entrou em beta: a casa dos gatos abre pela aba Jogo.",
      "O Natal chegou na Murvela, com um estilo próprio por cima do seu.",
      "Dá para desligar só a neve ou só os sons de Natal em Aparência.",
      "Quem entra no jogo pela primeira vez ganha um móvel de presente.",
      "O beta do jogo abre para quem foi liberado.",
    ],
  },
  {
    version: "0.1.151",
    date: "12/11/2026",
    title: "Ajustes de convite",
    items: [
      "O link de convite copiado já vem com o nome do servidor.",
      "Links de convite vencidos agora dizem isso em vez de dar erro.",
      "O convite mostra quantas pessoas já entraram por ele.",
    ],
  },
  {
    version: "0.1.150",
    date: "12/11/2026",
    title: "Convidar amigos",
    items: [
      "Um botão novo convida amigos para a Murvela por link.",
      "Quem entra pelo seu link já chega como seu amigo.",
      "O convite pode ser compartilhado por qualquer mensageiro.",
    ],
  },
  {
    version: "0.1.149",
    date: "12/11/2026",
    title: "Seletores da Murvela",
    items: [
      "As listas de escolha da Murvela ficaram iguais em todo o app.",
      "As listas abrem para cima quando não cabem embaixo.",
      "Dá para escolher na lista usando só o teclado.",
    ],
  },
  {
    version: "0.1.148",
    date: "12/11/2026",
    title: "Seletores no tema",
    items: [
      "As listas de escolha seguem o estilo Aurora ou Névoa.",
      "A cor de destaque aparece na opção escolhida.",
      "As listas ficam legíveis no estilo claro.",
    ],
  },
  {
    version: "0.1.147",
    date: "12/11/2026",
    title: "Chamada privada",
    items: [
      "Chamada privada: ligue para um amigo direto da conversa.",
      "A chamada toca no outro lado até atender ou recusar.",
      "Quem perdeu a chamada vê um aviso na conversa.",
      "O toque da chamada privada pode ser silenciado.",
    ],
  },
  {
    version: "0.1.146",
    date: "12/10/2026",
    title: "Selo de menções",
    items: [
      "Um selo vermelho no servidor mostra quantas vezes te mencionaram.",
      "O selo some quando você lê as menções.",
      "As menções em canais silenciados não contam no selo.",
    ],
  },
  {
    version: "0.1.145",
    date: "12/10/2026",
    title: "Chat abre no fim",
    items: [
      "O chat agora abre sempre na mensagem mais nova.",
      "Voltar para uma conversa não perde mais o ponto onde você estava lendo.",
      "Um botão leva de volta ao fim quando você sobe muito.",
    ],
  },
  {
    version: "0.1.144",
    date: "11/10/2026",
    title: "Cadastro aberto",
    items: [
      "O cadastro está aberto para todo mundo.",
      "Na hora do cadastro você já escolhe o seu @.",
      "O cadastro confere se o @ está livre enquanto você digita.",
    ],
  },
  {
    version: "0.1.143",
    date: "11/10/2026",
    title: "Correções no cadastro",
    items: [
      "O e-mail de confirmação não cai mais no spam de quem usa certos provedores.",
      "Senhas curtas demais agora são avisadas antes de enviar.",
      "O link de confirmação funciona mesmo aberto em outro aparelho.",
    ],
  },
  {
    version: "0.1.142",
    date: "11/10/2026",
    title: "Confirmação de e-mail",
    items: [
      "Quem se cadastra recebe um e-mail para confirmar a conta.",
      "Dá para pedir outro e-mail de confirmação pela tela de entrada.",
      "Entrar antes de confirmar mostra o que falta fazer.",
    ],
  },
  {
    version: "0.1.141",
    date: "11/10/2026",
    title: "Emojis no chat",
    items: [
      "Um seletor de emojis no campo de mensagem.",
      "Os emojis usados por último aparecem primeiro.",
      "A busca de emojis aceita nomes em português.",
    ],
  },
  {
    version: "0.1.140",
    date: "11/10/2026",
    title: "Barra do topo mais limpa",
    items: [
      "A barra do topo ficou mais limpa: só o nome, onde você está e os botões da janela.",
      "O botão de atualizar aparece no topo quando tem versão nova.",
      "O nome do canal aberto aparece no topo.",
    ],
  },
  {
    version: "0.1.139",
    date: "11/10/2026",
    title: "Pequenos consertos",
    items: [
      "A janela não abre mais fora da tela em quem usa dois monitores.",
      "A busca rápida com Ctrl+K encontra pessoas pelo @.",
      "O Ctrl+K abre a busca rápida em qualquer tela.",
    ],
  },
  {
    version: "0.1.138",
    date: "11/10/2026",
    title: "Silenciar canal",
    items: [
      "Dá para silenciar um canal pelo botão direito.",
      "Canais silenciados não mostram contador nem notificação.",
      "Os canais silenciados ficam mais apagados na lista.",
    ],
  },
  {
    version: "0.1.137",
    date: "10/10/2026",
    title: "Mensagens privadas na barra lateral",
    items: [
      "As mensagens privadas agora ficam na barra lateral do Início.",
      "Cada conversa mostra a última mensagem e quantas não foram lidas.",
      "Dá para fechar uma conversa da lista sem apagar as mensagens.",
    ],
  },
  {
    version: "0.1.136",
    date: "10/10/2026",
    title: "Assistir abre a live na hora",
    items: [
      "Clicar em Assistir abre a live na hora, sem esperar carregar.",
      "A live assistida entra em tela grande por padrão.",
      "O botão Assistir mostra quantas pessoas estão vendo.",
    ],
  },
  {
    version: "0.1.135",
    date: "10/10/2026",
    title: "Trocar a janela no Zevura Ridaz",
    items: [
      "Dá para trocar a janela transmitida no Zevura Ridaz sem parar a live.",
      "O seletor mostra uma prévia de cada janela aberta.",
      "A troca de janela leva menos de um segundo.",
    ],
  },
  {
    version: "0.1.134",
    date: "09/10/2026",
    title: "Música para os liberados",
    items: [
      "A música da sala de voz agora funciona para quem foi liberado pelo dono.",
      "Quem não foi liberado vê um aviso em vez do botão.",
      "O dono do servidor libera a música pelo botão direito.",
    ],
  },
  {
    version: "0.1.133",
    date: "08/10/2026",
    title: "Música na sala de voz",
    items: [
      "Música na sala de voz: toque uma música para todo mundo da sala.",
      "O volume da música é separado do volume das pessoas.",
      "A fila de músicas aparece para todos da sala.",
    ],
  },
  {
    version: "0.1.132",
    date: "02/10/2026",
    title: "Transmitir só uma janela",
    items: [
      "Agora dá para transmitir só uma janela, em vez da tela inteira.",
      "A lista de janelas mostra o ícone e o nome de cada programa.",
      "A janela transmitida pode ficar minimizada sem parar a live.",
    ],
  },
  {
    version: "0.1.131",
    date: "29/09/2026",
    title: "Quem está online, de relance",
    items: [
      "Um ponto verde mostra quem está online em toda a lista de membros.",
      "Os membros online aparecem primeiro.",
      "O status de ocupado aparece com um ponto vermelho.",
    ],
  },
  {
    version: "0.1.130",
    date: "29/09/2026",
    title: "Menos CPU com o jogo na frente",
    items: [
      "O app gasta bem menos CPU quando o jogo está na frente.",
      "As animações param quando a janela da Murvela está escondida.",
      "O jogo na frente não deixa mais o microfone picotado.",
    ],
  },
  {
    version: "0.1.128",
    date: "23/09/2026",
    title: "Menos travada com o jogo aberto",
    items: [
      "A Murvela trava menos com um jogo aberto ao mesmo tempo.",
      "O microfone não corta mais quando o jogo usa muito o computador.",
      "A prioridade do app sobe durante as chamadas.",
    ],
  },
  {
    version: "0.1.127",
    date: "21/09/2026",
    title: "Ajustes de voz",
    items: [
      "A supressão de ruído liga mais rápido ao entrar na sala.",
      "O teste de microfone mostra o volume em tempo real.",
      "O medidor do microfone mostra quando a porta de ruído fecha.",
    ],
  },
  {
    version: "0.1.126",
    date: "16/09/2026",
    title: "Botão direito organizado",
    items: [
      "O menu do botão direito foi reorganizado em grupos.",
      "As opções perigosas ficam no fim do menu, em vermelho.",
      "O menu do botão direito fecha com Esc.",
    ],
  },
  {
    version: "0.1.125",
    date: "16/09/2026",
    title: "Volume da live no botão direito",
    items: [
      "O volume de cada live agora fica no botão direito da pessoa.",
      "O volume da live é lembrado da próxima vez.",
      "O volume da live vai até 200%.",
    ],
  },
  {
    version: "0.1.124",
    date: "16/09/2026",
    title: "Correções",
    items: [
      "Sair da sala não deixa mais o seu nome na lista de quem está nela.",
      "A notificação de mensagem não aparece mais para a conversa aberta.",
      "As chamadas não ficam mais tocando depois de atendidas em outro aparelho.",
    ],
  },
  {
    version: "0.1.123",
    date: "15/09/2026",
    title: "Ensurdecido não vê ninguém falando",
    items: [
      "Quem está ensurdecido não vê mais ninguém falando, porque não está ouvindo.",
      "O ícone de ensurdecido aparece ao lado do nome na sala.",
      "Voltar a ouvir desmuta só se você não tinha se mutado antes.",
    ],
  },
  {
    version: "0.1.122",
    date: "07/09/2026",
    title: "Seu nome agora é escolha sua",
    items: [
      "Agora você escolhe o seu nome de usuário, o @.",
      "O nome que aparece na tela continua separado do @.",
      "Dá para trocar o @ nas configurações, se estiver livre.",
      "O @ aceita letras, números, ponto e sublinhado.",
    ],
  },
  {
    version: "0.1.121",
    date: "06/09/2026",
    title: "Pequenos consertos",
    items: [
      "Os nomes muito compridos não quebram mais a lista de membros.",
      "A foto de perfil carrega mais rápido.",
      "O app reconecta mais rápido depois de o computador dormir.",
    ],
  },
  {
    version: "0.1.120",
    date: "02/09/2026",
    title: "Atalho de mutar valendo dentro do jogo",
    items: [
      "O atalho de mutar agora vale dentro do jogo, mesmo com ele na frente.",
      "Os botões laterais do mouse também servem de atalho.",
      "O atalho funciona com o app minimizado na bandeja.",
    ],
  },
  {
    version: "0.1.119",
    date: "02/09/2026",
    title: "Volume da live na mão e zoom só na tela grande",
    items: [
      "O volume da live fica num controle no canto da tela.",
      "O zoom na live só aparece quando ela está em tela grande.",
      "O zoom volta ao normal com um clique duplo.",
    ],
  },
  {
    version: "0.1.118",
    date: "01/09/2026",
    title: "Uma Murvela só, e uma chamada por pessoa",
    items: [
      "Abrir a Murvela de novo traz a janela que já estava aberta, em vez de abrir outra.",
      "Cada pessoa só pode estar em uma chamada por vez.",
      "Entrar numa sala nova tira você da anterior.",
      "Uma segunda chamada pede para encerrar a primeira.",
    ],
  },
  {
    version: "0.1.117",
    date: "29/08/2026",
    title: "Prévia borrada da live + mover qualquer um de sala",
    items: [
      "A prévia da live aparece borrada para quem ainda não clicou em Assistir.",
      "Quem modera pode mover qualquer pessoa de sala arrastando.",
      "O borrão some assim que você clica em Assistir.",
    ],
  },
  {
    version: "0.1.116",
    date: "29/08/2026",
    title: "Correções na live",
    items: [
      "A live não congela mais quando quem transmite troca de janela.",
      "O som da live volta quando a pessoa para e começa de novo.",
      "A live recupera a imagem sozinha depois de uma queda curta.",
    ],
  },
  {
    version: "0.1.115",
    date: "29/08/2026",
    title: "Arrastar pra organizar canais, categorias e pessoas",
    items: [
      "Arraste para organizar canais, categorias e pessoas nas salas.",
      "A nova ordem aparece na hora para todo mundo.",
      "Se não der certo, tudo volta para onde estava.",
      "Arrastar para fora da lista cancela a mudança.",
    ],
  },
  {
    version: "0.1.114",
    date: "28/08/2026",
    title: "Zevura Ridaz funcionando em Windows mais antigos",
    items: [
      "O Zevura Ridaz agora funciona em versões mais antigas do Windows.",
      "Quem não pode usar o Zevura Ridaz cai na transmissão comum sem erro.",
      "O app explica por que a transmissão nativa não está disponível.",
    ],
  },
  {
    version: "0.1.113",
    date: "28/08/2026",
    title: "Ajustes de transmissão",
    items: [
      "A transmissão começa mais rápido depois de escolher a tela.",
      "A escolha da qualidade é lembrada da próxima vez.",
      "O app lembra se você transmite com ou sem som.",
    ],
  },
  {
    version: "0.1.112",
    date: "28/08/2026",
    title: "Zevura Ridaz de verdade a 60 fps",
    items: [
      "O Zevura Ridaz transmite a 60 fps de verdade.",
      "A imagem da live ficou mais nítida em movimento.",
      "A live de 60 fps gasta menos banda que antes.",
    ],
  },
  {
    version: "0.1.111",
    date: "27/08/2026",
    title: "Volume da live (Zevura Ridaz) funcionando",
    items: [
      "O volume da live do Zevura Ridaz agora funciona.",
      "Silenciar uma live não silencia mais a pessoa na chamada.",
      "O volume de cada live é guardado por pessoa.",
    ],
  },
  {
    version: "0.1.110",
    date: "27/08/2026",
    title: "Clicar na notificação abre a conversa",
    items: [
      "Clicar na notificação abre a conversa da mensagem.",
      "A notificação mostra o nome de quem mandou.",
      "A notificação leva até o servidor certo quando a mensagem é de canal.",
    ],
  },
  {
    version: "0.1.109",
    date: "27/08/2026",
    title: "Zoom na live, FPS estável e aceleração de hardware",
    items: [
      "Dá para dar zoom na live com a roda do mouse.",
      "A live mantém o FPS estável em conexões boas.",
      "Aceleração de hardware para transmitir gastando menos.",
      "O contador de FPS aparece para quem transmite.",
    ],
  },
  {
    version: "0.1.108",
    date: "27/08/2026",
    title: "Live sumindo pra quem tem conexão fraca — melhorias",
    items: [
      "A live não some mais para quem tem conexão fraca: a qualidade baixa sozinha.",
      "Quem assiste com conexão fraca recebe uma versão menor da imagem.",
      "O app avisa quando a sua conexão está fraca para transmitir.",
    ],
  },
  {
    version: "0.1.107",
    date: "27/08/2026",
    title: "Botão de enviar logs + diagnóstico melhor",
    items: [
      "Um botão novo envia os logs do app para o suporte.",
      "O diagnóstico de áudio mostra mais detalhes do microfone.",
      "Tokens e e-mail são tirados dos logs antes de enviar.",
    ],
  },
  {
    version: "0.1.106",
    date: "27/08/2026",
    title: "Coluna de canais mais larga",
    items: [
      "A coluna de canais ficou mais larga, para nomes compridos.",
      "Os nomes de canais cortados mostram o nome inteiro ao passar o mouse.",
    ],
  },
  {
    version: "0.1.105",
    date: "27/08/2026",
    title: "Colar imagem não envia sozinho",
    items: [
      "Colar uma imagem no campo de mensagem não envia mais sozinho.",
      "A imagem colada aparece antes, para você conferir.",
    ],
  },
  {
    version: "0.1.104",
    date: "27/08/2026",
    title: "Pequenos consertos",
    items: [
      "O app não esquece mais o microfone escolhido depois de reiniciar.",
      "As menções com @ funcionam em nomes com acento.",
    ],
  },
  {
    version: "0.1.103",
    date: "24/08/2026",
    title: "Vozes da call fora da live — mirando certo",
    items: [
      "As vozes da call não entram mais no som da live.",
      "O som capturado é só o do programa escolhido.",
    ],
  },
  {
    version: "0.1.102",
    date: "24/08/2026",
    title: "Seletor da live nativa maior",
    items: [
      "O seletor da live nativa ficou maior, com prévias melhores.",
      "Os monitores aparecem com o nome e a resolução.",
    ],
  },
  {
    version: "0.1.101",
    date: "24/08/2026",
    title: "Eco da live com som — agora vai",
    items: [
      "O eco da live com som foi resolvido de vez.",
      "Quem assiste não ouve mais a própria voz voltando.",
    ],
  },
  {
    version: "0.1.100",
    date: "24/08/2026",
    title: "Fim do eco na live com som",
    items: [
      "Fim do eco na live com som para a maioria dos casos.",
      "A live com som pede confirmação antes de começar.",
    ],
  },
  {
    version: "0.1.99",
    date: "24/08/2026",
    title: "Som da live sem as vozes da call",
    items: [
      "O som da live não leva mais as vozes da call junto.",
      "Só o som do programa transmitido vai para a live.",
    ],
  },
  {
    version: "0.1.98",
    date: "24/08/2026",
    title: "Zevura Ridaz com som",
    items: [
      "O Zevura Ridaz agora transmite com o som do programa.",
      "Dá para desligar o som da live no menu da transmissão.",
    ],
  },
  {
    version: "0.1.97",
    date: "24/08/2026",
    title: "Zevura Ridaz com 480p/720p",
    items: ["O Zevura Ridaz transmite em 480p ou 720p.", "A qualidade é escolhida antes de começar."],
  },
  {
    version: "0.1.96",
    date: "24/08/2026",
    title: "Ajustes no Zevura Ridaz",
    items: [
      "O Zevura Ridaz para direito quando a janela transmitida fecha.",
      "Uma mensagem avisa quando a transmissão cai.",
    ],
  },
  {
    version: "0.1.95",
    date: "24/08/2026",
    title: "Zevura Ridaz sem borda amarela",
    items: [
      "A borda amarela em volta da tela transmitida sumiu.",
      "O cursor aparece na live do Zevura Ridaz.",
    ],
  },
  {
    version: "0.1.94",
    date: "24/08/2026",
    title: "Zevura Ridaz (BETA fechado)",
    items: [
      "Zevura Ridaz, a transmissão nativa, em beta fechado.",
      "Transmite a tela com menos uso de CPU que a do navegador.",
    ],
  },
  {
    version: "0.1.93",
    date: "24/08/2026",
    title: "Live com prioridade",
    items: [
      "A live ganha prioridade no computador enquanto está no ar.",
      "O app avisa se a live estiver sem fôlego.",
    ],
  },
  {
    version: "0.1.92",
    date: "24/08/2026",
    title: "Live em 60 fps de verdade",
    items: [
      "A live agora roda em 60 fps de verdade.",
      "A escolha de 30 ou 60 fps aparece na hora de começar.",
    ],
  },
  {
    version: "0.1.91",
    date: "24/08/2026",
    title: "Status com submenu",
    items: [
      "O status ganhou um submenu: disponível, ocupado ou invisível.",
      "O status escolhido é lembrado entre as aberturas.",
    ],
  },
  {
    version: "0.1.90",
    date: "24/08/2026",
    title: "Silenciar o chat global",
    items: ["Dá para silenciar o chat global.", "O chat global silenciado não mostra contador."],
  },
  {
    version: "0.1.89",
    date: "24/08/2026",
    title: "Correções",
    items: [
      "O chat global carrega as mensagens antigas ao subir.",
      "A lista de amigos atualiza na hora ao aceitar um pedido.",
    ],
  },
  {
    version: "0.1.88",
    date: "24/08/2026",
    title: "Chat global, bloquear, silenciar e chat melhor",
    items: [
      "O chat global chegou: todo mundo da Murvela numa sala só.",
      "Agora dá para bloquear pessoas.",
      "Silenciar alguém esconde as mensagens dessa pessoa.",
      "O chat ficou mais rápido com muitas mensagens.",
    ],
  },
  {
    version: "0.1.87",
    date: "24/08/2026",
    title: "Trocar de tela sem derrubar a live e tela cheia",
    items: ["Trocar de tela não derruba mais a live.", "A live pode ser vista em tela cheia."],
  },
  {
    version: "0.1.86",
    date: "24/08/2026",
    title: "Painel de voz novo",
    items: ["O painel de voz foi refeito, com tudo num lugar só.", "O ping da sala aparece no painel."],
  },
  {
    version: "0.1.85",
    date: "24/08/2026",
    title: "Mais molduras de card",
    items: ["Mais molduras de card para o perfil.", "As molduras novas aparecem no editor de perfil."],
  },
  {
    version: "0.1.84",
    date: "23/08/2026",
    title: "Iniciar com o Windows, perfil grande e molduras de card",
    items: [
      "A Murvela pode iniciar com o Windows.",
      "O perfil grande mostra o banner e a descrição.",
      "Molduras de card para deixar o perfil com a sua cara.",
    ],
  },
  {
    version: "0.1.83",
    date: "23/08/2026",
    title: "Mouse na live",
    items: [
      "O mouse de quem transmite aparece na live.",
      "Dá para esconder o mouse nas opções da transmissão.",
    ],
  },
  {
    version: "0.1.82",
    date: "23/08/2026",
    title: "Bloco Jogando agora",
    items: [
      "Um bloco Jogando agora mostra o jogo de cada amigo.",
      "O bloco some quando ninguém está jogando.",
    ],
  },
  {
    version: "0.1.81",
    date: "23/08/2026",
    title: "Jogando agora",
    items: [
      "O seu perfil mostra o jogo que você está jogando.",
      "Dá para desligar isso nas configurações da conta.",
    ],
  },
  {
    version: "0.1.80",
    date: "23/08/2026",
    title: "Contador na barra de tarefas",
    items: [
      "O ícone na barra de tarefas mostra quantas mensagens você não leu.",
      "O título da janela também mostra o contador.",
    ],
  },
  {
    version: "0.1.78",
    date: "23/08/2026",
    title: "GIFs no chat e a Murvela mia",
    items: ["GIFs no chat, com busca.", "A Murvela mia quando alguém te menciona."],
  },
  {
    version: "0.1.76",
    date: "23/08/2026",
    title: "Autocomplete dos comandos",
    items: ["Os comandos com / completam sozinhos enquanto você digita.", "Cada comando mostra o que faz."],
  },
  {
    version: "0.1.75",
    date: "22/08/2026",
    title: "Ajustes no chat",
    items: [
      "As mensagens seguidas da mesma pessoa ficam agrupadas.",
      "A hora da mensagem aparece ao passar o mouse.",
    ],
  },
  {
    version: "0.1.74",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: [
      "O campo de mensagem não perde mais o texto ao trocar de canal.",
      "Os links longos não quebram mais o chat.",
    ],
  },
  {
    version: "0.1.73",
    date: "22/08/2026",
    title: "Responder mensagem",
    items: [
      "Dá para responder uma mensagem específica.",
      "A resposta mostra um pedaço da mensagem original.",
    ],
  },
  {
    version: "0.1.72",
    date: "22/08/2026",
    title: "Abertura com a gatinha",
    items: ["A Murvela abre com uma gatinha enquanto carrega.", "A abertura é mais rápida na segunda vez."],
  },
  {
    version: "0.1.72",
    date: "22/08/2026",
    title: "Renomear e fixar mensagem",
    items: ["Dá para renomear canais pelo botão direito.", "Fixe mensagens importantes no canal."],
  },
  {
    version: "0.1.71",
    date: "22/08/2026",
    title: "Correções",
    items: [
      "As mensagens fixadas aparecem numa lista própria.",
      "O botão de editar aparece só nas suas mensagens.",
    ],
  },
  {
    version: "0.1.69",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: [
      "O servidor novo aparece na lista sem precisar recarregar.",
      "O convite mostra o nome de quem convidou.",
    ],
  },
  {
    version: "0.1.68",
    date: "22/08/2026",
    title: "Ícone de servidor em GIF e ID discreto",
    items: [
      "O ícone do servidor pode ser um GIF.",
      "O ID do servidor ficou discreto, no fim das configurações.",
    ],
  },
  {
    version: "0.1.67",
    date: "22/08/2026",
    title: "Supressão de ruído ao entrar",
    items: ["A supressão de ruído já liga ao entrar na sala.", "A escolha da supressão é lembrada."],
  },
  {
    version: "0.1.67",
    date: "22/08/2026",
    title: "Ajustes de voz",
    items: [
      "O volume de cada pessoa vai até 200%.",
      "O microfone reconecta sozinho quando é desconectado e ligado de novo.",
    ],
  },
  {
    version: "0.1.66",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: [
      "A sala de voz mostra quem está mutado.",
      "O app não fecha mais ao clicar no X; ele vai para a bandeja.",
    ],
  },
  {
    version: "0.1.65",
    date: "22/08/2026",
    title: "Cor de cargo e nick no topo",
    items: ["A cor do cargo aparece no nome da pessoa.", "O seu nick aparece no topo do servidor."],
  },
  {
    version: "0.1.64",
    date: "22/08/2026",
    title: "Correções",
    items: [
      "Os cargos agora respeitam a ordem definida pelo dono.",
      "Quem não pode gerenciar cargos não vê o botão.",
    ],
  },
  {
    version: "0.1.63",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: ["O convite copiado avisa que foi copiado.", "O nome do servidor pode ter até 100 letras."],
  },
  {
    version: "0.1.62",
    date: "22/08/2026",
    title: "Fim do chat piscando",
    items: [
      "O chat parou de piscar ao chegar mensagem nova.",
      "A rolagem fica parada quando você está lendo mensagens antigas.",
    ],
  },
  {
    version: "0.1.61",
    date: "22/08/2026",
    title: "Som de entrar/sair e @menções",
    items: ["Sons ao entrar e sair da sala de voz.", "Menções com @ avisam a pessoa mencionada."],
  },
  {
    version: "0.1.60",
    date: "22/08/2026",
    title: "Live em destaque no cartão",
    items: ["A live em andamento aparece em destaque no cartão da sala.", "Clicar no destaque abre a live."],
  },
  {
    version: "0.1.59",
    date: "22/08/2026",
    title: "Ajustes nas salas",
    items: ["As salas de voz mostram quantas pessoas estão nelas.", "Entrar numa sala cheia avisa antes."],
  },
  {
    version: "0.1.58",
    date: "22/08/2026",
    title: "Novidades dentro do app",
    items: [
      "As novidades de cada versão agora aparecem dentro do app.",
      "Um ponto na seção Novidades avisa quando tem coisa nova.",
    ],
  },
  {
    version: "0.1.57",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: ["A janela lembra o tamanho da última vez.", "O menu da bandeja ganhou a opção de sair."],
  },
  {
    version: "0.1.55",
    date: "22/08/2026",
    title: "Correções",
    items: ["O login lembra a conta da última vez.", "A senha errada mostra uma mensagem clara."],
  },
  {
    version: "0.1.53",
    date: "22/08/2026",
    title: "Ajustes",
    items: [
      "As imagens do chat abrem em tamanho grande ao clicar.",
      "Os anexos mostram o nome e o tamanho do arquivo.",
    ],
  },
  {
    version: "0.1.52",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: [
      "O contador de não lidas não fica mais preso em 1.",
      "O app reconecta sozinho quando a internet volta.",
    ],
  },
  {
    version: "0.1.50",
    date: "22/08/2026",
    title: "Correções de voz",
    items: [
      "O microfone não fica mais mudo depois de trocar de sala.",
      "Ensurdecer também muta o microfone.",
    ],
  },
  {
    version: "0.1.49",
    date: "22/08/2026",
    title: "Ajustes",
    items: [
      "Os servidores podem ser arrastados para mudar a ordem.",
      "O servidor aberto por último abre de novo ao entrar.",
    ],
  },
  {
    version: "0.1.48",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: ["Mensagens com só um emoji aparecem maiores.", "Os links de imagem mostram a prévia."],
  },
  {
    version: "0.1.45",
    date: "22/08/2026",
    title: "Correções",
    items: [
      "As notificações não tocam mais para as suas próprias mensagens.",
      "A lista de membros não pisca mais ao entrar alguém.",
    ],
  },
  {
    version: "0.1.44",
    date: "22/08/2026",
    title: "Ajustes",
    items: ["O campo de mensagem cresce com o texto.", "Shift+Enter pula linha sem enviar."],
  },
  {
    version: "0.1.41",
    date: "22/08/2026",
    title: "Pequenos consertos",
    items: [
      "A foto de perfil aparece redonda em todo lugar.",
      "As iniciais aparecem quando a pessoa não tem foto.",
    ],
  },
  {
    version: "0.1.38",
    date: "22/08/2026",
    title: "Polimento",
    items: ["Polimento geral em cores, espaços e animações.", "Os botões respondem mais rápido ao clique."],
  },
  {
    version: "0.1.30",
    date: "22/08/2026",
    title: "Primeiros ajustes",
    items: [
      "As salas de voz ficaram mais estáveis.",
      "O app pede permissão do microfone só ao entrar na sala.",
    ],
  },
  {
    version: "0.1.28",
    date: "21/08/2026",
    title: "Correções iniciais",
    items: ["O chat carrega mais rápido ao abrir um canal.", "A conexão com o servidor se recupera sozinha."],
  },
  {
    version: "0.1.20",
    date: "21/08/2026",
    title: "Cargos, DMs e configurações",
    items: [
      "Cargos com cores e permissões nos servidores.",
      "Mensagens privadas entre amigos.",
      "As primeiras configurações: conta, voz e aparência.",
    ],
  },
  {
    version: "0.1.0",
    date: "18/08/2026",
    title: "Primeira versão da Murvela",
    items: [
      "Primeira versão da Murvela: servidores, canais de texto e salas de voz.",
      "Entre com o seu e-mail e chame os amigos.",
    ],
  },
];

/** The newest version in the notes; what the "Novidades" dot compares with what the user has seen. */
export const LATEST_VERSION: string = CHANGELOG[0]?.version ?? "";
