import {
  BellIcon,
  CircleHelpIcon,
  IdCardIcon,
  KeyboardIcon,
  LogoutIcon,
  MicIcon,
  PaletteIcon,
  SparklesIcon,
  UserIcon,
} from "../shell/icons/icons.tsx";
import type { SectionDef } from "./frame/section-search.ts";
import type { SettingsSectionId } from "./settings-door.ts";

export interface SettingsSectionDef extends SectionDef {
  id: SettingsSectionId;
}

/** The settings' navigation in order; `changelogUnseen` puts the dot on "Novidades". */
export function settingsSections(changelogUnseen: boolean): SettingsSectionDef[] {
  return [
    {
      id: "account",
      label: "Minha conta",
      icon: UserIcon,
      keywords: [
        "foto",
        "avatar",
        "nome",
        "usuário",
        "sobre mim",
        "banner",
        "senha",
        "iniciar com o sistema",
        "jogo",
      ],
    },
    { id: "profile", label: "Perfil", icon: IdCardIcon, keywords: ["moldura", "card", "selos", "cartão"] },
    {
      id: "voice",
      label: "Voz e vídeo",
      group: "Aplicativo",
      icon: MicIcon,
      keywords: [
        "microfone",
        "fone",
        "saída",
        "ruído",
        "supressão",
        "câmera",
        "transmissão",
        "tela",
        "widget",
        "chamada",
      ],
    },
    {
      id: "binds",
      label: "Atalhos",
      group: "Aplicativo",
      icon: KeyboardIcon,
      keywords: ["tecla", "mouse", "mutar", "push to talk"],
    },
    {
      id: "appearance",
      label: "Aparência",
      group: "Aplicativo",
      icon: PaletteIcon,
      keywords: [
        "estilo",
        "tema",
        "aurora",
        "névoa",
        "natal",
        "neve",
        "cor",
        "fundo",
        "tamanho",
        "zoom",
        "animações",
        "desempenho",
        "transparência",
      ],
    },
    {
      id: "notifications",
      label: "Notificações",
      group: "Aplicativo",
      icon: BellIcon,
      keywords: ["sons", "som", "mensagens", "avisos", "silenciar", "ocupado"],
    },
    {
      id: "changelog",
      label: "Novidades",
      group: "Murvela",
      icon: SparklesIcon,
      keywords: ["versão", "atualização", "changelog"],
      dot: changelogUnseen,
    },
    {
      id: "about",
      label: "Sobre",
      group: "Murvela",
      icon: CircleHelpIcon,
      keywords: ["versão", "atualizar", "logs", "ajuda"],
    },
    { id: "logout", label: "Sair da conta", group: "", icon: LogoutIcon, danger: true },
  ];
}
